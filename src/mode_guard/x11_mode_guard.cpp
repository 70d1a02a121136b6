// taravelle-guard DISPLAY WIDTH HEIGHT: puts the display's mode back when
// the program that switched it to WIDTH x HEIGHT ends without doing so,
// however it ends.
//
// Started by the program just before the switch, in a session of its own,
// with its end of a socket on guardLinkDescriptor. It records the mode,
// claims the display's full screen with an X selection (one copy at a time:
// a second copy would record the switched mode as the one to go back to),
// answers guardReady (or guardBusy when another copy holds full screen),
// then sleeps until the program's end of the socket closes. It maps no
// window, takes no input, and ends when its display goes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>
#include <poll.h>
#include <unistd.h>

#include "helper_protocol/helper_protocol.h"
#include "helper_protocol/x11_full_screen_claim.h"
#include "helper_protocol/x11_mode_line.h"

namespace {
const int programLink = guardLinkDescriptor; // the socket to the program

struct Mode {
    int dotClock = 0;
    XF86VidModeModeLine line = {};
    int viewX = 0, viewY = 0;
};

int displayGone(Display*)
{
    _exit(0); // no display, no mode to put back
}

bool readMode(Display* display, int screen, Mode* mode)
{
    if (!readModeLine(display, screen, &mode->dotClock, &mode->line))
        return false;
    XF86VidModeGetViewPort(display, screen, &mode->viewX, &mode->viewY);
    return true;
}

bool sameTiming(const XF86VidModeModeInfo& info, const Mode& mode)
{
    const XF86VidModeModeLine& l = mode.line;
    return static_cast<int>(info.dotclock) == mode.dotClock && info.hdisplay == l.hdisplay &&
           info.vdisplay == l.vdisplay && info.htotal == l.htotal && info.vtotal == l.vtotal &&
           info.hsyncstart == l.hsyncstart && info.vsyncstart == l.vsyncstart &&
           info.flags == l.flags;
}

// Switches back to `before` when the display still shows the program's
// width x height.
void putBack(Display* display, int screen, const Mode& before, int width, int height)
{
    Mode now;
    if (!readMode(display, screen, &now))
        return;
    if (now.line.hdisplay != width || now.line.vdisplay != height)
        return; // put back already, or changed by someone else since
    if (now.line.hdisplay == before.line.hdisplay && now.line.vdisplay == before.line.vdisplay)
        return;
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!XF86VidModeGetAllModeLines(display, screen, &count, &modes))
        return;
    for (int i = 0; i < count; ++i) {
        if (sameTiming(*modes[i], before)) {
            XF86VidModeSwitchToMode(display, screen, modes[i]);
            XF86VidModeSetViewPort(display, screen, before.viewX, before.viewY);
            break;
        }
    }
    XFree(modes);
    XSync(display, False);
}

void answer(char byte)
{
    while (write(programLink, &byte, 1) < 0 && errno == EINTR) {
    }
}

// Sleeps until the program's end of the socket closes; events of the display
// are read so that its going is noticed.
void waitForTheProgram(Display* display)
{
    pollfd watched[] = {{programLink, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[0].revents != 0) {
            char byte;
            const ssize_t n = read(programLink, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return;
        }
        if (watched[1].revents != 0) {
            while (XPending(display) > 0) { // a lost connection ends the guard here
                XEvent event;
                XNextEvent(display, &event);
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    XSetIOErrorHandler(displayGone);
    Display* display = XOpenDisplay(argv[1][0] != '\0' ? argv[1] : nullptr);
    if (display == nullptr)
        return 1; // the program reads no answer and goes on unguarded
    const int screen = DefaultScreen(display);

    int event = 0, error = 0;
    Mode before;
    const bool modes =
        XF86VidModeQueryExtension(display, &event, &error) && readMode(display, screen, &before);
    if (claimFullScreen(display, screen)) {
        answer(guardReady);
        waitForTheProgram(display);
        if (modes)
            putBack(display, screen, before, width, height);
    } else {
        answer(guardBusy);
    }
    XCloseDisplay(display);
    return 0;
}
