// POSIX signals: caught while the display's mode is switched, and acted on
// in the toolkit's loop, where the mode can be put back safely.
#include "app/ending.h"

#include <csignal>

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "scene_state/scene_state.h"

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
        restoreDisplayMode();
        fullScreen = false;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
} // namespace

void restoreModeBeforeEnding()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const int caught[] = {SIGINT, SIGTERM, SIGHUP};
    for (int sig : caught) {
        struct sigaction before = {};
        // Ignored by whoever started us (nohup, a background job): leave it so.
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
    glutTimerFunc(signalPollMs, actOnSignal, 0);
}
