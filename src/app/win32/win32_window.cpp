// Windows: the display device -display names, checked against the
// desktop's; the window's size follows the monitor's DPI; in full screen the
// window carries the program's title and, while another program has the
// foreground, the desktop has its own mode back.
#include "app/window.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "app/ending.h"
#include "app/exit_status.h"
#include "app/startup.h"
#include "app/win32/win32_desktop_mode.h"
#include "scene_state/scene_state.h"

namespace {
// The display device, all of it in one value.
struct Device {
    const char* requested = nullptr; // -display's value, as given
    char name[32] = "";              // as EnumDisplayDevices names it; "" for the default
};
Device device;
} // namespace

void prepareWindowSystem(const Options& options)
{
    // The toolkit takes $DISPLAY as the display device's name when no
    // -display is given; on Windows it names an X display (Wine, Cygwin,
    // WSL set-ups), never a device. Only -display names one here.
    _putenv("DISPLAY=");
    device.requested = options.displayName;
}

const char* displayDevice()
{
    return device.name[0] != '\0' ? device.name : nullptr;
}

void refuseUnreachableDisplay()
{
    // The desktop is always there, but -display may name no device of it:
    // the toolkit would say so in two lines of its own and go on with the
    // primary one. Looked up as the system does, without regard to case.
    char known[256] = ""; // the desktop's devices, for the message
    DISPLAY_DEVICEA candidate = {};
    candidate.cb = sizeof candidate;
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &candidate, 0);
         ++i, candidate.cb = sizeof candidate) {
        if (!(candidate.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        const bool wanted = device.requested != nullptr
                                ? _stricmp(candidate.DeviceName, device.requested) == 0
                                : (candidate.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        if (wanted) {
            std::snprintf(device.name, sizeof device.name, "%s", candidate.DeviceName);
            return;
        }
        const std::size_t used = std::strlen(known);
        std::snprintf(known + used, sizeof known - used, "%s%s", used > 0 ? ", " : "",
                      candidate.DeviceName);
    }
    if (device.requested == nullptr)
        return; // no device listed as primary: the system's default, by a null name
    std::fprintf(stderr, "taravelle: -display %s: no such display device (the displays: %s)\n",
                 device.requested, known);
    endProgram(exitNoDisplay, nullptr);
}

void letGoOfDisplay()
{
    // Nothing held: the desktop does not go away between two connections.
}

void resetPortState()
{
    device = Device{};
    resetDisplayModeState();
}

// As on X11, so both refuse alike: window messages carry sizes in 16 bits.
const unsigned long largestWindow = 32767;

bool driverDrawsWindowOf(int, int, char*, int)
{
    return true; // not asked here: Windows refuses no window over the driver's limit
}

void placeWindow(const Options&)
{
    // At (100, 100) on the desktop, where main puts it, or where -geometry says.
}

namespace {
// The full-screen window while another program has the foreground: the
// desktop's mode is back and the window minimised, as Windows games do.
// The window's state, all of it in one value.
struct Foreground {
    HWND window = nullptr;
    WNDPROC toolkitWindowProc = nullptr;
    DEVMODEA gameMode = {};
    bool away = false;
};
Foreground foreground;

// Whether the window's monitor still shows the program's mode: the program
// that has the foreground now may have switched it already. The monitor's
// size, which Wine keeps current where EnumDisplaySettings still gives the
// mode this process set.
bool monitorShowsGameMode()
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(foreground.window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return true;
    const RECT& r = monitor.rcMonitor;
    return r.right - r.left == static_cast<LONG>(foreground.gameMode.dmPelsWidth) &&
           r.bottom - r.top == static_cast<LONG>(foreground.gameMode.dmPelsHeight);
}

void leaveForeground()
{
    foreground.away = true;
    if (monitorShowsGameMode())
        restoreDesktopMode(); // never another program's switch
    ShowWindow(foreground.window, SW_MINIMIZE);
}

void returnToForeground()
{
    foreground.away = false;
    ChangeDisplaySettingsExA(displayDevice(), &foreground.gameMode, nullptr, CDS_FULLSCREEN,
                             nullptr);
    ShowWindow(foreground.window, SW_RESTORE);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(foreground.window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(foreground.window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW);
}

LRESULT CALLBACK windowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ACTIVATEAPP && fullScreen) {
        if (!wParam && !foreground.away)
            leaveForeground();
        else if (wParam && foreground.away)
            returnToForeground();
    } else if (message == WM_DPICHANGED && !fullScreen) {
        // Moved to a monitor of another DPI: the size the system suggests
        // keeps the window as large to the eye as before.
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(w, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return CallWindowProcA(foreground.toolkitWindowProc, w, message, wParam, lParam);
}

// One -geometry offset, "+X", "-X", "+-X" or "--X", read from `*text`:
// `fromFar` when it counts from the right or bottom edge.
long readOffset(const char** text, bool* fromFar)
{
    const char* p = *text;
    *fromFar = *p++ == '-';
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    *text = end;
    return negative ? -n : n;
}

// The toolkit places a window given from the right or bottom edge by its
// client area: the frame then hangs off the screen by its borders. The
// frame's corner goes where -geometry says, as on X11, for a client area
// of `width` by `height` pixels.
void placeFrameFromTheFarEdges(const char* offsets, int width, int height)
{
    if (*offsets == '\0')
        return;
    bool fromRight = false, fromBottom = false;
    const long x = readOffset(&offsets, &fromRight);
    const long y = readOffset(&offsets, &fromBottom);
    if (!fromRight && !fromBottom)
        return;
    RECT frame = {}, client = {};
    GetWindowRect(foreground.window, &frame);
    GetClientRect(foreground.window, &client);
    const int frameWidth = width + (frame.right - frame.left) - client.right;
    const int frameHeight = height + (frame.bottom - frame.top) - client.bottom;
    const int left = fromRight ? glutGet(GLUT_SCREEN_WIDTH) - static_cast<int>(x) - frameWidth
                               : static_cast<int>(frame.left);
    const int top = fromBottom ? glutGet(GLUT_SCREEN_HEIGHT) - static_cast<int>(y) - frameHeight
                               : static_cast<int>(frame.top);
    SetWindowPos(foreground.window, nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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

void presentWindow(const Options& options)
{
    foreground.window = WindowFromDC(wglGetCurrentDC());
    foreground.toolkitWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(foreground.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc)));
    if (glutGameModeGet(GLUT_GAME_MODE_ACTIVE)) {
        glutSetWindowTitle(programTitle);
        foreground.gameMode.dmSize = sizeof foreground.gameMode;
        EnumDisplaySettingsA(displayDevice(), ENUM_CURRENT_SETTINGS, &foreground.gameMode);
        foreground.gameMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        return;
    }
    // Ctrl+C and the other console events end the program as Windows'
    // own handler does, in the window too (Wine 8 has no such default).
    restoreModeBeforeEnding();
    // The default size is in pixels at 96 DPI, the system's 100 %.
    const unsigned dpi = dpiOf(foreground.window);
    const WindowGeometry geometry = readGeometry(options.geometry);
    RECT client = {};
    GetClientRect(foreground.window, &client);
    int width = client.right, height = client.bottom;
    if (!geometry.sized && dpi != USER_DEFAULT_SCREEN_DPI) {
        width = MulDiv(client.right, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
        height = MulDiv(client.bottom, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
        glutReshapeWindow(width, height);
    }
    placeFrameFromTheFarEdges(geometry.offsets, width, height);
}
