// Xwayland: full screen is the ordinary window made full screen, with the
// display switched on the toolkit's own connection. Xwayland emulates mode
// switches per client, and Wayland compositors give the toolkit's game-mode
// window (override-redirect, pointer grabbed) no keyboard.
#include "app/platform.h"

#include <cstring>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include "app/options.h"

namespace {
bool inWindow = false;            // full screen entered through enterWindowFullScreen
XF86VidModeModeInfo previousMode; // what to switch back to

bool hasXwaylandOutput(Display* display)
{
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error))
        return false;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr)
        return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (output == nullptr)
            continue;
        found = std::strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

bool askXwayland()
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return false;
    // Xwayland 23.1 and later name themselves by an extension; older ones
    // only by the names of their outputs.
    int opcode = 0, event = 0, error = 0;
    const bool xwayland =
        XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) || hasXwaylandOutput(display);
    XCloseDisplay(display);
    return xwayland;
}

bool switchMode(Display* display, int width, int height)
{
    const int screen = DefaultScreen(display);
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!XF86VidModeGetAllModeLines(display, screen, &count, &modes))
        return false;
    bool switched = false;
    for (int i = 0; i < count && !switched; ++i) {
        if (modes[i]->hdisplay != width || modes[i]->vdisplay != height)
            continue;
        previousMode = *modes[0]; // the first one listed is the current mode
        switched = XF86VidModeSwitchToMode(display, screen, modes[i]);
    }
    XFree(modes);
    XSync(display, False);
    return switched && displaySwitchedTo(width, height, 0);
}
} // namespace

bool fullScreenInWindow()
{
    static const bool xwayland = askXwayland();
    return xwayland;
}

bool enterWindowFullScreen(int width, int height)
{
    // One black frame first: mutter 43 never shows a window without a
    // frame that goes full screen once the compositor has it but before it
    // has drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || !switchMode(display, width, height))
        return false;
    inWindow = true;
    glutFullScreen();
    return true;
}

void leaveFullScreen()
{
    if (!inWindow) {
        glutLeaveGameMode();
        return;
    }
    inWindow = false;
    glutLeaveFullScreen();
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return;
    XF86VidModeSwitchToMode(display, DefaultScreen(display), &previousMode);
    XSync(display, False); // the mode is back before the program goes
}
