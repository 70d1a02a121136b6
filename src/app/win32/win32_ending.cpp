// Windows: console events (Ctrl+C, Ctrl+Break, the console closed, log-off
// and shut-down) in full screen give the desktop's mode back before the
// program ends; in either mode the program ends as Windows' own handler
// ends it, which Wine 8 does not do for the ordinary window.
#include "app/ending.h"

#include <windows.h>

#include <atomic>

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "app/win32/win32_desktop_mode.h"
#include "scene_state/scene_state.h"

namespace {
// The console's ending, all of it in one value.
struct ConsoleEnding {
    // Set by the console handler, acted on by the main thread between
    // frames: ending the process from the handler's thread while the main
    // one is inside a GL or window-system call can leave the exit stuck on
    // a lock it holds.
    std::atomic<bool> endRequested{false};
    bool inPlace = false; // from the window on, in both modes
};
ConsoleEnding ending;
const int endPollMs = 50;             // how soon a console event is acted on
const DWORD mainThreadGraceMs = 2000; // then the handler ends the program itself

// Timer callback: leaves full screen as Escape does, so the window and its
// GL context are gone and the desktop's mode is back, then ends the program
// as Windows' own handler does for every console event.
void actOnConsoleEvent(int)
{
    if (!ending.endRequested) {
        glutTimerFunc(endPollMs, actOnConsoleEvent, 0);
        return;
    }
    if (fullScreen)
        restoreDisplayMode();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Runs on a thread of its own, which the system starts for each event.
// Returning would let Ctrl+C go on or the system end the process as it
// likes, so it waits for the main thread, and ends the program itself
// should the main thread not get there.
BOOL WINAPI onConsoleEvent(DWORD /*event*/)
{
    ending.endRequested = true;
    Sleep(mainThreadGraceMs);
    restoreDesktopMode();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}
} // namespace

void restoreModeBeforeEnding()
{
    if (ending.inPlace)
        return;
    ending.inPlace = true;
    // Ctrl+C, Ctrl+Break, the console closed, log-off and shut-down.
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    glutTimerFunc(endPollMs, actOnConsoleEvent, 0);
}
