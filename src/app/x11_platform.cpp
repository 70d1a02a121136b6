// X11: the mode is read back through XF86VidMode, which the toolkit uses to
// switch it; signals are caught and acted on in the toolkit's loop.
#include "app/platform.h"

#include <csignal>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/extensions/xf86vmode.h>

#include "scene_state/scene_state.h"

void prepareProcess()
{
    // A display that goes away must end the program through the toolkit's
    // own error report, not by the signal of the first write to its socket.
    std::signal(SIGPIPE, SIG_IGN);
}

bool displaySwitchedTo(int width, int height, int /*depth*/) // X11 keeps the server's depth
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return true; // nothing to ask: trust the toolkit
    int dotClock = 0;
    XF86VidModeModeLine line = {};
    if (!XF86VidModeGetModeLine(display, DefaultScreen(display), &dotClock, &line))
        return false;
    if (line.privsize > 0)
        XFree(line.c_private);
    return line.hdisplay == width && line.vdisplay == height;
}

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
const int signalPollMs = 50; // how soon a caught signal is acted on

void noteSignal(int sig)
{
    pendingSignal = sig; // all a handler may safely do here
}

// Timer callback: restores the display, then dies of the signal caught,
// so the parent sees the usual status.
void actOnSignal(int)
{
    const int sig = pendingSignal;
    if (sig == 0) {
        glutTimerFunc(signalPollMs, actOnSignal, 0);
        return;
    }
    if (fullScreen) {
        Display* display = glXGetCurrentDisplay();
        leaveFullScreen();
        if (display != nullptr)
            XSync(display, False); // the mode is back before the program goes
        fullScreen = false;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
} // namespace

void leaveGameModeOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const int caught[] = {SIGINT, SIGTERM, SIGHUP};
    for (int sig : caught)
        sigaction(sig, &action, nullptr);
    glutTimerFunc(signalPollMs, actOnSignal, 0);
}

// Nothing on X11: the game-mode window is an override-redirect window, which
// window managers neither name nor switch away from; the X server has one
// DPI, which the toolkit's sizes do not follow.
void settleWindow(bool /*sizeGiven*/) {}
