/*
 * Lists the CRTCs in use as monitors and picks the one the user is on. userMonitor takes one list
 * and hands it to the focus picker, then the pointer picker; each returns an index into it, or -1
 * to pass the choice on, ending with the primary monitor or the first. Both pickers measure in
 * root coordinates with the same overlap test.
 */
#include "app/x11/x11_monitor.h"

#include <algorithm>

#include "app/x11/x11_errors.h"

namespace {
// CRTCs and outputs came with RandR 1.2: 1.1 fails here, 1.2 and 2.0 pass.
bool hasRandr12(Display* display)
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

// The rectangle of `window` on the root window; false when it is gone, not
// shown or on another screen.
bool rootRectangle(Display* display, Window window, int* x, int* y, int* width, int* height)
{
    // Zeroed because width and height are copied out even when the query fails.
    XWindowAttributes attributes = {};
    bool shown = false;
    // An error: the window went between the look and the question.
    const bool there = withoutXError(display, [&] {
        Window child = None;
        // The order matters: the root is compared and used only once the attributes have been
        // read.
        shown = XGetWindowAttributes(display, window, &attributes) != 0 &&
                attributes.map_state == IsViewable &&
                attributes.root == DefaultRootWindow(display) &&
                XTranslateCoordinates(display, window, attributes.root, 0, 0, x, y, &child) != 0;
    });
    *width = attributes.width;
    *height = attributes.height;
    return shown && there;
}

// The shared area in pixels. A monitor spanning 0 to 1920 and a window at x 1800, 400 wide, share
// min(1920, 2200) - 1800 = 120 across. Both extents must be positive, since two negative ones
// would multiply to a false area.
long overlap(const Monitor& monitor, int x, int y, int width, int height)
{
    const long across = std::min(monitor.x + monitor.width, x + width) - std::max(monitor.x, x);
    const long down = std::min(monitor.y + monitor.height, y + height) - std::max(monitor.y, y);
    return across > 0 && down > 0 ? across * down : 0;
}

// The monitor holding most of the focused window; -1 when none does.
int focusedMonitor(Display* display, const std::vector<Monitor>& monitors)
{
    Window focus = None;
    int revertTo = RevertToNone;
    XGetInputFocus(display, &focus, &revertTo);
    int x = 0, y = 0, width = 0, height = 0;
    // None and PointerRoot are no windows, and the root would cover every monitor, so the pointer
    // decides instead.
    if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display) ||
        !rootRectangle(display, focus, &x, &y, &width, &height))
        return -1;
    int best = -1;
    long most = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long area = overlap(monitors[i], x, y, width, height);
        // Strictly greater: a tie keeps the earlier monitor, and no overlap leaves -1.
        if (area > most) {
            most = area;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The monitor under the pointer; -1 when it is on none (or on another screen).
int pointerMonitor(Display* display, const std::vector<Monitor>& monitors)
{
    Window root = None, child = None;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX,
                       &windowY, &buttons))
        return -1;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // The pointer counts as one pixel, so x 1920 is outside a monitor spanning 0 to 1920 and
        // inside its right-hand neighbour.
        if (overlap(monitors[i], x, y, 1, 1) > 0)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

std::vector<Monitor> monitorsOf(Display* display)
{
    std::vector<Monitor> monitors;
    if (!hasRandr12(display))
        return monitors;
    const Window root = DefaultRootWindow(display);
    // The configuration the server already knows, without the slow probing of outputs.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr)
        return monitors;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        // A CRTC that is switched off has no mode and shows nothing.
        if (crtc->mode != None && crtc->noutput > 0) {
            Monitor monitor;
            monitor.crtc = resources->crtcs[i];
            monitor.mode = crtc->mode;
            monitor.x = crtc->x;
            monitor.y = crtc->y;
            monitor.width = static_cast<int>(crtc->width);
            monitor.height = static_cast<int>(crtc->height);
            // Mirrored outputs share a CRTC, so the primary may be any of them.
            monitor.primary = primary != None &&
                              std::find(crtc->outputs, crtc->outputs + crtc->noutput, primary) !=
                                  crtc->outputs + crtc->noutput;
            monitors.push_back(monitor);
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return monitors;
}

bool userMonitor(Display* display, Monitor* monitor)
{
    const std::vector<Monitor> monitors = monitorsOf(display);
    // Past this check index 0 exists, which the last fallback relies on.
    if (monitors.empty())
        return false;
    int chosen = focusedMonitor(display, monitors);
    if (chosen < 0)
        chosen = pointerMonitor(display, monitors);
    for (std::size_t i = 0; i < monitors.size() && chosen < 0; ++i) {
        if (monitors[i].primary)
            chosen = static_cast<int>(i);
    }
    *monitor = monitors[chosen < 0 ? 0 : static_cast<std::size_t>(chosen)];
    return true;
}
