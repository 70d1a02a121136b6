// POSIX signals: caught while the display's mode is switched, and acted on
// in the toolkit's loop, where the mode can be put back safely. A loop that
// does not get there within a second, or a second signal, leaves the mode
// to the guard.
#include "app/ending.h"

#include <csignal>

#include <unistd.h>

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "scene_state/scene_state.h"

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
const int signalPollMs = 50;  // how soon a caught signal is acted on
const unsigned loopWaitS = 1; // how long a caught signal waits for the loop

// Ends the program as `sig` would, at once; a mode still switched is the
// guard's to put back.
void endBy(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig); // in a handler, delivered as soon as it returns
}

void noteSignal(int sig)
{
    // A second signal, or a loop that stands still (a toolkit or driver
    // waiting for ever): no more waiting for the loop.
    if (pendingSignal != 0) {
        endBy(sig);
        return;
    }
    pendingSignal = sig;
    alarm(loopWaitS);
}

void loopStandsStill(int)
{
    endBy(pendingSignal);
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
    if (fullScreen) { // should this stand still too, the alarm ends the program
        restoreDisplayMode();
        fullScreen = false;
    }
    endBy(sig);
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
    struct sigaction still = {};
    still.sa_handler = loopStandsStill;
    sigemptyset(&still.sa_mask);
    sigaction(SIGALRM, &still, nullptr);
    glutTimerFunc(signalPollMs, actOnSignal, 0);
}
