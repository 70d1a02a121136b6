// Prints a program's version strings as Windows reads them (Properties,
// Details), one "Name=value" line each, for the Wine tests.
//   file_version FILE     exit 1 when it has no version information
#include <windows.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0)
        return 1;
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, info.data()))
        return 1;
    const char* names[] = {"CompanyName",    "FileDescription",  "FileVersion", "InternalName",
                           "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"};
    for (const char* name : names) {
        char path[128];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueA(info.data(), path, &value, &length) && length > 0)
            std::printf("%s=%s\n", name, static_cast<const char*>(value));
    }
    return 0;
}
