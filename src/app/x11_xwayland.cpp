// Xwayland, a Wayland desktop's own X server, told apart from the others.
#include "app/x11_xwayland.h"

#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {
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
} // namespace

bool displayIsXwayland()
{
    Display* display = XOpenDisplay(nullptr);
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
