// taravelle-guard DISPLAY WIDTH HEIGHT: puts the display's mode back when
// the program that switched it to WIDTH x HEIGHT ends without doing so,
// however it ends.
//
// Started by the program just before the switch, in a session of its own,
// with its end of a socket on guardLinkDescriptor. It records the mode,
// claims the display's full screen with an X selection (one copy at a time:
// a second copy would record the switched mode as the one to go back to),
// answers guardReady (or guardBusy when another copy holds full screen),
// then sleeps until the program's end of the socket closes. Should it then
// find the mode still switched, it puts it back and gives the keyboard
// focus to whoever the program said had it before (guardFocus). The mode
// is the display's, through XF86VidMode, or one monitor's, through RandR,
// where the program said which (guardCrtc). It maps no window, takes no
// input, and ends when its display goes.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>
#include <poll.h>
#include <unistd.h>

#include "app/x11/x11_crtc_mode.h"
#include "app/x11/x11_focus.h"
#include "app/x11/x11_full_screen_claim.h"
#include "app/x11/x11_mode_line.h"
#include "helper_protocol/helper_protocol.h"

namespace {
const int programLink = guardLinkDescriptor; // the socket to the program

// The focus the program had before full screen, once it has said.
bool focusTold = false;
Window focusBefore = None;
int focusRevertBefore = RevertToNone;

// The monitor switched alone, once the program has said.
bool crtcTold = false;
RRCrtc crtcSwitched = None;
RRMode crtcModeBefore = None;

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
// width x height; whether it did.
bool putBack(Display* display, int screen, const Mode& before, int width, int height)
{
    Mode now;
    if (!readMode(display, screen, &now))
        return false;
    if (now.line.hdisplay != width || now.line.vdisplay != height)
        return false; // put back already, or changed by someone else since
    if (now.line.hdisplay == before.line.hdisplay && now.line.vdisplay == before.line.vdisplay)
        return false;
    const bool switched =
        switchToListedMode(display, screen, [&before](const XF86VidModeModeInfo& mode) {
            return sameTiming(mode, before);
        });
    if (switched)
        XF86VidModeSetViewPort(display, screen, before.viewX, before.viewY);
    XSync(display, False);
    return switched;
}

// Switches the monitor the program told of back to its mode when it still
// shows the program's width x height; whether it did.
bool putCrtcBack(Display* display, int width, int height)
{
    CrtcState crtc;
    if (!readCrtc(display, crtcSwitched, &crtc))
        return false;
    const bool put = crtcShows(crtc, width, height) && setCrtcMode(display, crtc, crtcModeBefore);
    freeCrtc(&crtc);
    return put;
}

// The length of a message from the program that starts with `kind`; 1 for
// one the guard does not know, which is passed over.
std::size_t messageSize(char kind)
{
    return kind == guardFocus ? guardFocusSize : kind == guardCrtc ? guardCrtcSize : 1;
}

// A whole message from the program: the focus before full screen, or the
// monitor switched.
void note(const char* message)
{
    if (message[0] == guardFocus) {
        std::uint32_t window = 0;
        std::memcpy(&window, message + 1, sizeof window);
        focusBefore = window;
        focusRevertBefore = static_cast<signed char>(message[5]);
        focusTold = true;
    } else if (message[0] == guardCrtc) {
        std::uint32_t crtc = 0, mode = 0;
        std::memcpy(&crtc, message + 1, sizeof crtc);
        std::memcpy(&mode, message + 5, sizeof mode);
        crtcSwitched = crtc;
        crtcModeBefore = mode;
        crtcTold = true;
    }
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
    char message[guardCrtcSize > guardFocusSize ? guardCrtcSize : guardFocusSize];
    std::size_t have = 0;
    pollfd watched[] = {{programLink, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[0].revents != 0) {
            const ssize_t n = read(programLink, message + have, sizeof message - have);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return;
            if (n > 0)
                have += static_cast<std::size_t>(n);
            // Whole messages only; the rest waits for its bytes.
            std::size_t size;
            while (have > 0 && have >= (size = messageSize(message[0]))) {
                note(message);
                std::memmove(message, message + size, have - size);
                have -= size;
            }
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
        const bool putBackNow = crtcTold ? putCrtcBack(display, width, height)
                                         : modes && putBack(display, screen, before, width, height);
        if (putBackNow && focusTold)
            giveFocusTo(display, focusBefore, focusRevertBefore);
    } else {
        answer(guardBusy);
    }
    XCloseDisplay(display);
    return 0;
}
