// Xwayland, a Wayland desktop's own X server, told apart from the others.
#include "app/x11/x11_xwayland.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {
// The last display asked about ($DISPLAY, which -display sets) and its
// answer, all of it in one value: the question box and full screen both
// ask, and each asking costs a connection.
struct Asked {
    char name[256] = "";
    bool known = false; // whether the two others say anything
    bool answer = false;
};
Asked asked;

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

bool isXwayland(Display* display)
{
    // Xwayland 23.1 and later name themselves by an extension; older ones
    // only by the names of their outputs.
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) ||
           hasXwaylandOutput(display);
}
} // namespace

bool displayIsXwayland()
{
    const char* name = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    if (asked.known && std::strcmp(name, asked.name) == 0)
        return asked.answer;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false; // not remembered: the toolkit's own opening reports it
    const bool xwayland = isXwayland(display);
    XCloseDisplay(display);
    // A name too long to keep is simply asked about again.
    asked.known = std::snprintf(asked.name, sizeof asked.name, "%s", name) <
                  static_cast<int>(sizeof asked.name);
    asked.answer = xwayland;
    return xwayland;
}

void forgetXwayland()
{
    asked = Asked{};
}
