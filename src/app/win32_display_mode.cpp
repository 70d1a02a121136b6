// Windows: the toolkit switches through the system, so the mode is read
// back from it. There is no guard process: the toolkit's full-screen mode
// is temporary, which Windows undoes when the process ends; the console
// handler (win32_ending.cpp) and the loss of the foreground
// (win32_window.cpp) cover the ends where that is not to be counted on.
#include "app/display_mode.h"

#include <windows.h>

#include <GL/freeglut.h>

#include "app/ending.h"
#include "app/win32_desktop_mode.h"

namespace {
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

} // namespace

void restoreDesktopMode()
{
    // The mode kept in the registry: the desktop's own.
    ChangeDisplaySettingsExA(displayDevice(), nullptr, nullptr, 0, nullptr);
}

bool fullScreenFree()
{
    return true; // not told here: each copy switches as it is asked
}

FullScreenKind fullScreenKindOfDisplay()
{
    return FullScreenKind::gameMode; // its window takes the keyboard here
}

bool switchDisplayMode(FullScreenKind /*kind*/, int width, int height, int depth)
{
    // Before the switch: an event that comes while it is being made must
    // still find someone to give the mode back.
    restoreModeBeforeEnding();
    if (glutEnterGameMode() && displayShows(width, height, depth))
        return true;
    glutLeaveGameMode(); // the switch failed after all
    return false;
}

void restoreDisplayMode()
{
    glutLeaveGameMode();
}
