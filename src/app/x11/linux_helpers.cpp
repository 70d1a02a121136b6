/*
 * Finds a helper program from the running executable's own path, not from the working directory or
 * PATH, trying each candidate folder in turn.
 */
#include "app/x11/linux_helpers.h"

#include <cstring>

#include <unistd.h>

bool helperPath(const char* name, char* path, std::size_t size)
{
    // readlink adds no terminator, so one byte is kept for it.
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return false;
    const char* const places[] = {"/", "/" TARAVELLE_HELPER_RELATIVE_DIR "/"};
    for (const char* place : places) {
        const std::size_t used = static_cast<std::size_t>(slash - path);
        if (used + std::strlen(place) + std::strlen(name) + 1 > size)
            return false;
        // Overwrites from the last slash on, which also wipes the previous try.
        std::strcpy(slash, place);
        std::strcat(slash, name);
        if (access(path, X_OK) == 0)
            return true;
    }
    return false;
}
