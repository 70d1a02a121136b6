// Windows: the display mode is read back from the system. In full screen a
// console control handler and the window's loss of the foreground give the
// desktop's mode back: do not count on the system to do it.
#include "app/platform.h"

#include <windows.h>

#include <cstdlib>

#include <GL/freeglut.h>

#include "app/options.h"
#include "app/startup.h"
#include "scene_state/scene_state.h"

void prepareProcess()
{
    // The toolkit takes $DISPLAY as the display device's name when no
    // -display is given; on Windows it names an X display (Wine, Cygwin,
    // WSL set-ups), never a device. Only -display names one here.
    _putenv("DISPLAY=");
}

bool displaySwitchedTo(int width, int height, int depth)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(displayName, ENUM_CURRENT_SETTINGS, &mode))
        return false;
    return static_cast<int>(mode.dmPelsWidth) == width &&
           static_cast<int>(mode.dmPelsHeight) == height &&
           static_cast<int>(mode.dmBitsPerPel) == depth;
}

namespace {
void restoreDesktopMode()
{
    // The mode kept in the registry: the desktop's own.
    ChangeDisplaySettingsExA(displayName, nullptr, nullptr, 0, nullptr);
}

// Runs on a thread of its own, which the system starts for each event.
// Ends the program as Windows' own handler does for every one of them.
BOOL WINAPI onConsoleEvent(DWORD /*event*/)
{
    restoreDesktopMode();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The full-screen window while another program has the foreground: the
// desktop's mode is back and the window minimised, as Windows games do.
HWND gameWindow = nullptr;
WNDPROC toolkitWindowProc = nullptr;
DEVMODEA gameMode = {};
bool away = false;

void leaveForeground()
{
    away = true;
    restoreDesktopMode();
    ShowWindow(gameWindow, SW_MINIMIZE);
}

void returnToForeground()
{
    away = false;
    ChangeDisplaySettingsExA(displayName, &gameMode, nullptr, CDS_FULLSCREEN, nullptr);
    ShowWindow(gameWindow, SW_RESTORE);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(gameWindow, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(gameWindow, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW);
}

LRESULT CALLBACK gameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP && fullScreen) {
        if (!wParam && !away)
            leaveForeground();
        else if (wParam && away)
            returnToForeground();
    }
    return CallWindowProcA(toolkitWindowProc, window, message, wParam, lParam);
}
} // namespace

void leaveGameModeOnSignals()
{
    // Ctrl+C, Ctrl+Break, the console closed, log-off and shut-down.
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void settleGameModeWindow()
{
    glutSetWindowTitle(programTitle);
    gameMode.dmSize = sizeof gameMode;
    EnumDisplaySettingsA(displayName, ENUM_CURRENT_SETTINGS, &gameMode);
    gameMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    gameWindow = WindowFromDC(wglGetCurrentDC());
    toolkitWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(gameWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gameWindowProc)));
}
