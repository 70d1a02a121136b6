// Hooks on Linux: the test executable defines the entry points itself, so
// the program's calls reach them before the shared libraries' own; the real
// ones are the next in the search order.
#include <dlfcn.h>
#include <stdlib.h>

#include "gl_hooks_platform.h"

namespace {
void* next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr)
        abort();
    return f;
}
} // namespace

#define TARAVELLE_DEFINE_HOOK(library, result, name, parameters, arguments)                        \
    result real::name parameters                                                                   \
    {                                                                                              \
        static auto f = reinterpret_cast<decltype(&::name)>(next(#name));                          \
        return f arguments;                                                                        \
    }                                                                                              \
    result name parameters                                                                         \
    {                                                                                              \
        return hooked::name arguments;                                                             \
    }
TARAVELLE_HOOKS(TARAVELLE_DEFINE_HOOK)
