// X11: what a desktop needs to tell the window apart in its task list and
// Alt+Tab: the class its desktop entry names, the process and machine it
// runs on, and the program's icon.
#include "app/platform.h"

#include <climits>
#include <unistd.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "app/window_icon.h"

namespace {
void setCardinals(Display* display, Window window, const char* name, const unsigned long* values,
                  unsigned long count)
{
    // Format 32 properties travel as longs in Xlib, whatever their size.
    XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values),
                    static_cast<int>(count));
}
} // namespace

void describeWindow()
{
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == None)
        return;

    char instance[] = "taravelle";
    char windowClass[] = TARAVELLE_APP_ID; // the desktop entry's StartupWMClass
    XClassHint hint = {instance, windowClass};
    XSetClassHint(display, window, &hint);

    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* hostList[] = {host};
        XTextProperty machine = {};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
        }
    }

    const unsigned long pid = static_cast<unsigned long>(getpid());
    setCardinals(display, window, "_NET_WM_PID", &pid, 1);
    setCardinals(display, window, "_NET_WM_ICON", windowIcon, windowIconLength);
    XFlush(display);
}
