// Windows: the display mode is read back from the system, which also puts
// back a full-screen display mode when the process ends, however it ends.
#include "app/platform.h"

#include <windows.h>

#include <GL/freeglut.h>

#include "app/options.h"

void prepareProcess() {}

bool displaySwitchedTo(int width, int height, int depth)
{
    // The toolkit names the display device after -display, or after
    // $DISPLAY, which Wine passes on from X11: a name no device has, for
    // which it may still report a switch. Ask the device that was named on
    // the command line, or the primary one.
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(displayName, ENUM_CURRENT_SETTINGS, &mode))
        return false;
    return static_cast<int>(mode.dmPelsWidth) == width &&
           static_cast<int>(mode.dmPelsHeight) == height &&
           static_cast<int>(mode.dmBitsPerPel) == depth;
}

void leaveGameModeOnSignals() {}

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
