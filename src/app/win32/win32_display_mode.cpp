// Windows: the toolkit switches through the system, so the mode is read
// back from it. There is no guard process: the toolkit's full-screen mode
// is temporary, which Windows undoes when the process ends; the console
// handler (win32_ending.cpp) and the loss of the foreground
// (win32_window.cpp) cover the ends where that is not to be counted on.
// One copy at a time is full screen on a display device: it holds a named
// mutex of the session while it is.
#include "app/display_mode.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include <GL/freeglut.h>

#include "app/ending.h"
#include "app/win32/win32_desktop_mode.h"
#include "app/window.h"

namespace {
HANDLE fullScreenClaim = nullptr; // owned by this copy while it is full screen

// Some toolkits go on when the switch fails.
bool displayShows(int width, int height, int depth)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(displayDevice(), ENUM_CURRENT_SETTINGS, &mode))
        return false;
    return static_cast<int>(mode.dmPelsWidth) == width &&
           static_cast<int>(mode.dmPelsHeight) == height &&
           static_cast<int>(mode.dmBitsPerPel) == depth;
}

// The session's mutex for the display device, named after it
// ("Local\taravelle-full-screen-DISPLAY1"); nullptr when there is nothing to
// hold it by.
HANDLE openFullScreenClaim()
{
    const char* device = displayDevice() != nullptr ? displayDevice() : "";
    if (std::strncmp(device, "\\\\.\\", 4) == 0)
        device += 4;
    char name[64];
    std::snprintf(name, sizeof name, "Local\\taravelle-full-screen-%s", device);
    for (char* p = name + std::strlen("Local\\"); *p != '\0'; ++p) {
        if (*p == '\\')
            *p = '_'; // no '\' but the namespace's own
    }
    return CreateMutexA(nullptr, FALSE, name);
}

// Takes `mutex` for this copy; false when another copy holds it. A copy that
// ended without letting it go left it abandoned, which the next one takes
// over.
bool take(HANDLE mutex)
{
    const DWORD waited = WaitForSingleObject(mutex, 0);
    return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void sayAnotherCopyHoldsFullScreen()
{
    std::fprintf(stderr,
                 "taravelle: another copy holds full screen on this display; opening the window\n");
}

// The claim on the display device for this copy; false when another copy
// holds it.
bool claimFullScreen()
{
    HANDLE mutex = openFullScreenClaim();
    if (mutex == nullptr)
        return true; // nothing to hold it by: the switch is still the user's wish
    if (take(mutex)) {
        fullScreenClaim = mutex;
        return true;
    }
    CloseHandle(mutex);
    return false;
}

void releaseFullScreenClaim()
{
    if (fullScreenClaim == nullptr)
        return;
    ReleaseMutex(fullScreenClaim);
    CloseHandle(fullScreenClaim);
    fullScreenClaim = nullptr;
}
} // namespace

void restoreDesktopMode()
{
    // The mode kept in the registry: the desktop's own.
    ChangeDisplaySettingsExA(displayDevice(), nullptr, nullptr, 0, nullptr);
}

bool fullScreenFree()
{
    HANDLE mutex = openFullScreenClaim();
    if (mutex == nullptr)
        return true; // nothing to tell by: enterFullScreen asks again
    const bool free = take(mutex);
    if (free)
        ReleaseMutex(mutex); // only asked: the claim is enterFullScreen's
    CloseHandle(mutex);
    if (!free)
        sayAnotherCopyHoldsFullScreen();
    return free;
}

bool displayOffersMode(int width, int height, int depth)
{
    // Listed, and one the system would switch to now, as the toolkit then
    // asks: its own test would print its line on a display without it.
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsA(displayDevice(), i, &mode); ++i) {
        if (static_cast<int>(mode.dmPelsWidth) != width ||
            static_cast<int>(mode.dmPelsHeight) != height ||
            static_cast<int>(mode.dmBitsPerPel) != depth)
            continue;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        if (ChangeDisplaySettingsExA(displayDevice(), &mode, nullptr, CDS_TEST, nullptr) ==
            DISP_CHANGE_SUCCESSFUL)
            return true;
        mode = {};
        mode.dmSize = sizeof mode;
    }
    return false;
}

bool enterFullScreen(const Options& options, int width, int height, int depth)
{
    // The mode to go back to must stay the desktop's own: one copy at a time.
    if (!claimFullScreen()) {
        sayAnotherCopyHoldsFullScreen();
        return false;
    }
    // Before the switch: an event that comes while it is being made must
    // still find someone to give the mode back.
    restoreModeBeforeEnding();
    if (!glutEnterGameMode() || !displayShows(width, height, depth)) {
        glutLeaveGameMode(); // the switch failed after all
        releaseFullScreenClaim();
        return false;
    }
    presentWindow(options);
    return true;
}

void resetDisplayModeState()
{
    releaseFullScreenClaim(); // the port's one piece of full-screen state
}

void restoreDisplayMode()
{
    glutLeaveGameMode();
    releaseFullScreenClaim();
}
