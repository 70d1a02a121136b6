// Runs a fixed number of frames of the program's own callbacks with the
// clock frozen, on an Xvfb of its own, for instruction and allocation
// counts.
//   frame_work FRAMES                 the frames alone, for callgrind
//   frame_work FRAMES --allocations   also prints the heap allocations made
//                                     by the program's own code and by
//                                     everything, over those frames
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "app/startup.h"
#include "scene/scene.h"
#include "support/redirect.h"
#include "support/xserver.h"

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);

namespace {
bool counting = false;
long ownAllocations = 0; // called from the program's own code
long allAllocations = 0;
Dl_info ownCode; // this executable, which links the program's core library

void count(void* caller)
{
    if (!counting)
        return;
    ++allAllocations;
    // The program's own functions are this executable's unexported code.
    // What it exports are its copies of library functions, which the
    // libraries' own calls may land in (std::string's, for the driver),
    // and the hooks above.
    Dl_info at;
    if (dladdr(caller, &at) && at.dli_fbase == ownCode.dli_fbase && at.dli_sname == nullptr)
        ++ownAllocations;
}
} // namespace

extern "C" void* malloc(size_t n)
{
    count(__builtin_return_address(0));
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
    count(__builtin_return_address(0));
    return __libc_realloc(p, n);
}
extern "C" void free(void* p)
{
    __libc_free(p);
}
void* operator new(size_t n)
{
    count(__builtin_return_address(0));
    if (void* p = __libc_malloc(n))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept
{
    __libc_free(p);
}

// The clock stands still: every step measures 0 ms.
int glutGet(GLenum query)
{
    if (query == GLUT_ELAPSED_TIME)
        return 1000;
    static auto next = reinterpret_cast<int (*)(GLenum)>(dlsym(RTLD_NEXT, "glutGet"));
    return next(query);
}

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::atol(argv[1]) : 100;
    // Counting looks up every caller, which callgrind would count as work.
    const bool countAllocations = argc > 2 && std::string(argv[2]) == "--allocations";
    std::string why;
    auto server = XServer::startXvfb(&why);
    if (!server) {
        std::fprintf(stderr, "frame_work: %s\n", why.c_str());
        return 1;
    }
    setenv("DISPLAY", server->display().c_str(), 1);
    int gargc = 1;
    char name[] = "frame_work";
    char* gargv[] = {name, nullptr};
    glutInit(&gargc, gargv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(350, 350);
    glutCreateWindow("bench frame work");
    const int null = open("/dev/null", O_WRONLY);
    const Redirection quiet(1, null); // the driver report
    setupRendering();
    resizeView(350, 350);
    renderFrame(); // warm-up: first-use allocations of the driver

    if (!dladdr(reinterpret_cast<void*>(&renderFrame), &ownCode)) {
        std::fprintf(stderr, "frame_work: cannot locate the program's code\n");
        return 1;
    }
    counting = countAllocations;
    for (long i = 0; i < frames; ++i) {
        advanceRotation();
        renderFrame();
    }
    counting = false;
    if (countAllocations)
        std::fprintf(stderr, "allocations %ld %ld\n", ownAllocations, allAllocations);
    glutDestroyWindow(glutGetWindow());
    glutExit();
    return 0;
}
