#include "app/x11/x11_properties.h"

#include <utility>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "app/x11/x11_errors.h"

namespace {
// More 32-bit items than any property can hold: a request's length.
const long wholeProperty = 0x1fffffff;

// The connections asked so far, the toolkit's and the port's own.
std::vector<std::pair<Display*, Atoms>> interned;
} // namespace

const Atoms& atomsOf(Display* display)
{
    for (const auto& [connection, atoms] : interned) {
        if (connection == display)
            return atoms;
    }
    char* names[] = {const_cast<char*>("WM_STATE"),
                     const_cast<char*>("_NET_WM_STATE"),
                     const_cast<char*>("_NET_WM_STATE_HIDDEN"),
                     const_cast<char*>("_NET_WM_STATE_FULLSCREEN"),
                     const_cast<char*>("_NET_WM_DESKTOP"),
                     const_cast<char*>("_NET_CURRENT_DESKTOP"),
                     const_cast<char*>("_NET_WM_PID"),
                     const_cast<char*>("_NET_WM_ICON"),
                     const_cast<char*>("_NET_SUPPORTING_WM_CHECK")};
    Atom atoms[9] = {};
    static_assert(sizeof names / sizeof names[0] == sizeof atoms / sizeof atoms[0]);
    XInternAtoms(display, names, 9, False, atoms);
    interned.emplace_back(display, Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5],
                                         atoms[6], atoms[7], atoms[8]});
    return interned.back().second;
}

std::vector<unsigned long> readItems(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, wholeProperty, False, type, &actualType,
                           &format, &count, &after, &data) != Success)
        return items;
    if (actualType == type && format == 32 && data != nullptr) {
        const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
        items.assign(longs, longs + count);
    }
    if (data != nullptr)
        XFree(data);
    return items;
}

void writeCardinals(Display* display, Window window, Atom property, const unsigned long* values,
                    unsigned long count)
{
    // Format 32 properties travel as longs in Xlib, whatever their size.
    XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), static_cast<int>(count));
}

long windowManagerState(Display* display, Window window)
{
    const Atom state = atomsOf(display).wmState;
    const std::vector<unsigned long> items = readItems(display, window, state, state);
    return !items.empty() ? static_cast<long>(items[0]) : WithdrawnState;
}

void forgetEndedWindowManager(Display* display)
{
    const Window root = DefaultRootWindow(display);
    const Atom check = atomsOf(display).netSupportingWmCheck;
    // A root that names no check window has nothing to take off: no grab.
    if (readItems(display, root, check, XA_WINDOW).empty())
        return;
    XGrabServer(display);
    const std::vector<unsigned long> named = readItems(display, root, check, XA_WINDOW);
    if (!named.empty()) {
        XWindowAttributes attributes;
        if (firstXErrorOf(display, [&] { XGetWindowAttributes(display, named[0], &attributes); }) ==
            BadWindow)
            XDeleteProperty(display, root, check);
    }
    XUngrabServer(display);
    XSync(display, False);
}
