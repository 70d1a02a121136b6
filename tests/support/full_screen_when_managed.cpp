// Preloaded into the demo: the toolkit's full-screen request comes half a
// second after the window manager has taken the window (WM_STATE set), as
// from a program slower than its compositor. Without a frame drawn before,
// mutter 43 then never shows the window full screen; with the program's
// usual timing it fails so only now and then (the request waiting for
// WM_STATE alone, about half the time).
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <time.h>

namespace {
const long waitLimitMs = 10000;
const long pollMs = 10;
const long lateByMs = 500;

bool managed(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool set = XGetWindowProperty(display, window, state, 0, 2, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data) == Success &&
                     type != None;
    if (data != nullptr)
        XFree(data);
    return set;
}

void pause(long ms)
{
    const timespec time = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&time, nullptr);
}
} // namespace

extern "C" void glutFullScreen()
{
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    long waited = 0;
    while (display != nullptr && window != None && waited < waitLimitMs &&
           !managed(display, window)) {
        pause(pollMs);
        waited += pollMs;
    }
    pause(lateByMs);
    using Real = void (*)();
    reinterpret_cast<Real>(dlsym(RTLD_NEXT, "glutFullScreen"))();
}
