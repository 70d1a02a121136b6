// Windows: the display mode is read back from the system. In full screen a
// console control handler and the window's loss of the foreground give the
// desktop's mode back: do not count on the system to do it.
#include "app/platform.h"

#include <windows.h>

#include <atomic>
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

// Set by the console handler, acted on by the main thread between frames:
// ending the process from the handler's thread while the main one is inside
// a GL or window-system call can leave the exit stuck on a lock it holds.
std::atomic<bool> endRequested{false};
const int endPollMs = 50;             // how soon a console event is acted on
const DWORD mainThreadGraceMs = 2000; // then the handler ends the program itself

// Timer callback: leaves full screen as Escape does, so the window and its
// GL context are gone and the desktop's mode is back, then ends the program
// as Windows' own handler does for every console event.
void actOnConsoleEvent(int)
{
    if (!endRequested) {
        glutTimerFunc(endPollMs, actOnConsoleEvent, 0);
        return;
    }
    if (fullScreen)
        leaveFullScreen();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Runs on a thread of its own, which the system starts for each event.
// Returning would let Ctrl+C go on or the system end the process as it
// likes, so it waits for the main thread, and ends the program itself
// should the main thread not get there.
BOOL WINAPI onConsoleEvent(DWORD /*event*/)
{
    endRequested = true;
    Sleep(mainThreadGraceMs);
    restoreDesktopMode();
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The full-screen window while another program has the foreground: the
// desktop's mode is back and the window minimised, as Windows games do.
HWND window = nullptr;
WNDPROC toolkitWindowProc = nullptr;
DEVMODEA gameMode = {};
bool away = false;

void leaveForeground()
{
    away = true;
    restoreDesktopMode();
    ShowWindow(window, SW_MINIMIZE);
}

void returnToForeground()
{
    away = false;
    ChangeDisplaySettingsExA(displayName, &gameMode, nullptr, CDS_FULLSCREEN, nullptr);
    ShowWindow(window, SW_RESTORE);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW);
}

LRESULT CALLBACK windowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP && fullScreen) {
        if (!wParam && !away)
            leaveForeground();
        else if (wParam && away)
            returnToForeground();
    } else if (message == WM_DPICHANGED && !fullScreen) {
        // Moved to a monitor of another DPI: the size the system suggests
        // keeps the window as large to the eye as before.
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(w, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return CallWindowProcA(toolkitWindowProc, w, message, wParam, lParam);
}

// The window's DPI, 96 where Windows cannot tell it per window (before
// Windows 10 1607); looked up at run time so older systems still start.
unsigned dpiOf(HWND w)
{
    using DpiForWindow = UINT(WINAPI*)(HWND);
    const auto entry = GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    if (entry == nullptr)
        return USER_DEFAULT_SCREEN_DPI;
    const auto dpiForWindow = reinterpret_cast<DpiForWindow>(reinterpret_cast<void (*)()>(entry));
    const unsigned dpi = dpiForWindow(w);
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}
} // namespace

void leaveGameModeOnSignals()
{
    // Ctrl+C, Ctrl+Break, the console closed, log-off and shut-down.
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    glutTimerFunc(endPollMs, actOnConsoleEvent, 0);
}

void settleWindow(bool sizeGiven)
{
    window = WindowFromDC(wglGetCurrentDC());
    toolkitWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc)));
    if (fullScreen) {
        glutSetWindowTitle(programTitle);
        gameMode.dmSize = sizeof gameMode;
        EnumDisplaySettingsA(displayName, ENUM_CURRENT_SETTINGS, &gameMode);
        gameMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        return;
    }
    // The default size is in pixels at 96 DPI, the system's 100 %.
    const unsigned dpi = dpiOf(window);
    if (!sizeGiven && dpi != USER_DEFAULT_SCREEN_DPI) {
        RECT client = {};
        GetClientRect(window, &client);
        glutReshapeWindow(MulDiv(client.right, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
                          MulDiv(client.bottom, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI));
    }
}

bool fullScreenInWindow()
{
    return false;
}

bool enterWindowFullScreen(int, int)
{
    return false;
}

void leaveFullScreen()
{
    glutLeaveGameMode();
}

void describeWindow() {} // the executable carries its own name

bool driverDrawsWindowOf(int, int, char*, int)
{
    return true;
}

// No guard process here: the toolkit's full-screen mode is temporary, which
// Windows undoes when the process ends; the console handler above covers
// the ends where that is not to be counted on.
bool guardDisplayMode(int, int)
{
    return true;
}

void dropModeGuard() {}
