// Hooks on Windows. The toolkit is linked statically, and GLU is called
// straight through its import stubs: for both the linker sends the
// program's calls to __wrap_NAME (-Wl,--wrap=NAME), and __real_NAME is the
// library's own. GL is called through __imp_NAME pointers: the test defines
// those pointers itself, aimed at the hooks, and finds the real functions
// in opengl32.dll.
#include <windows.h>

#include <stdlib.h>

#include "gl_hooks_platform.h"

namespace {
void* next(const char* library, const char* name)
{
    // A library already in the process is used as it is. One loaded here is never freed, so the
    // addresses taken from it stay valid.
    HMODULE module = GetModuleHandleA(library);
    if (module == nullptr)
        module = LoadLibraryA(library);
    FARPROC f = module != nullptr ? GetProcAddress(module, name) : nullptr;
    // The callers call through the result without a check, so a missing entry point has to stop
    // the run here.
    if (f == nullptr)
        abort();
    return reinterpret_cast<void*>(f);
}
} // namespace

// Both directions are settled at link time: a program's glutGet lands in __wrap_glutGet and so in
// hooked::glutGet, while real::glutGet goes on to __real_glutGet. The names need extern "C", since
// the linker matches them unmangled.
#define TARAVELLE_HOOK_GLUT(result, name, parameters, arguments)                                   \
    extern "C" result __real_##name parameters;                                                    \
    result real::name parameters                                                                   \
    {                                                                                              \
        return __real_##name arguments;                                                            \
    }                                                                                              \
    extern "C" result __wrap_##name parameters                                                     \
    {                                                                                              \
        return hooked::name arguments;                                                             \
    }
// real:: looks its function up on the first call and keeps the address. The __imp_ pointer starts
// with a constant address, so it is aimed at the hook before any constructor runs. hook_ carries
// APIENTRY because the pointer has the GL function's own type, calling convention included.
#define TARAVELLE_HOOK_DLL(dll, result, name, parameters, arguments)                               \
    result real::name parameters                                                                   \
    {                                                                                              \
        static auto f = reinterpret_cast<decltype(&::name)>(next(dll, #name));                     \
        return f arguments;                                                                        \
    }                                                                                              \
    static result APIENTRY hook_##name parameters                                                  \
    {                                                                                              \
        return hooked::name arguments;                                                             \
    }                                                                                              \
    extern "C" {                                                                                   \
    decltype(&::name) __imp_##name = hook_##name;                                                  \
    }
#define TARAVELLE_HOOK_GL(result, name, parameters, arguments)                                     \
    TARAVELLE_HOOK_DLL("opengl32.dll", result, name, parameters, arguments)
// GLU is wrapped by the linker like the toolkit, so it needs no lookup in a DLL.
#define TARAVELLE_HOOK_GLU(result, name, parameters, arguments)                                    \
    TARAVELLE_HOOK_GLUT(result, name, parameters, arguments)
// The library tag picks the macro by pasting: GL gives TARAVELLE_HOOK_GL, GLU gives
// TARAVELLE_HOOK_GLU.
#define TARAVELLE_DEFINE_HOOK(library, result, name, parameters, arguments)                        \
    TARAVELLE_HOOK_##library(result, name, parameters, arguments)
// A row added to the list also needs its hooked:: body, or the link fails.
TARAVELLE_HOOKS(TARAVELLE_DEFINE_HOOK)
