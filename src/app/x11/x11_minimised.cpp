// X11: a window shown minimised, as its WM_STATE (Iconic) or _NET_WM_STATE
// (_NET_WM_STATE_HIDDEN) says. The toolkit reports only map and visibility
// changes, and compositing window managers (mutter among them) keep a
// minimised window mapped: the cube would go on being drawn for no one. A
// connection of our own hears the two properties change; a toolkit timer
// reads it, the toolkit's loop waiting on its own connection alone.
#include "app/x11/x11_minimised.h"

#include <GL/freeglut.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <vector>

#include "scene/scene.h"

namespace {
const unsigned checkMs = 100; // how soon a new state is acted on

Display* connection = nullptr; // ours, beside the toolkit's
Window watched = None;
bool stateRead = false; // whether the watched window's state has been read
Atom wmState = None;
Atom netWmState = None;
Atom netWmStateHidden = None;

// More 32-bit items than any property can hold: a request's length.
const long wholeProperty = 0x1fffffff;

// `window`'s property of `type` as 32-bit items (longs in Xlib), the whole
// list in one request.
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

bool shownMinimised()
{
    if (windowManagerState(connection, watched) == IconicState)
        return true;
    for (const unsigned long atom : readItems(connection, watched, netWmState, XA_ATOM)) {
        if (atom == netWmStateHidden)
            return true;
    }
    return false;
}

// Timer callback: acts on the state when it has changed, or is not yet known.
void checkMinimised(int)
{
    bool changed = !stateRead;
    while (XPending(connection) > 0) {
        XEvent event;
        XNextEvent(connection, &event);
        changed =
            changed || (event.type == PropertyNotify && event.xproperty.window == watched &&
                        (event.xproperty.atom == wmState || event.xproperty.atom == netWmState));
    }
    if (changed) {
        stateRead = true;
        idleOnlyWhileNotMinimised(shownMinimised());
    }
    glutTimerFunc(checkMs, checkMinimised, 0);
}
} // namespace

long windowManagerState(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "WM_STATE", False);
    const std::vector<unsigned long> items = readItems(display, window, state, state);
    return !items.empty() ? static_cast<long>(items[0]) : WithdrawnState;
}

void pauseWhileMinimised(Display* display, Window window)
{
    if (connection == nullptr) {
        connection = XOpenDisplay(DisplayString(display));
        if (connection == nullptr)
            return; // the toolkit's connection is there: it goes on unwatched
        wmState = XInternAtom(connection, "WM_STATE", False);
        netWmState = XInternAtom(connection, "_NET_WM_STATE", False);
        netWmStateHidden = XInternAtom(connection, "_NET_WM_STATE_HIDDEN", False);
        // The first check comes once the loop runs, after main has set the
        // idle callback: a window that starts minimised is then held still.
        glutTimerFunc(0, checkMinimised, 0);
    }
    // A window watched before is being replaced: its events are told apart
    // by the window's number.
    watched = window;
    stateRead = false;
    XSelectInput(connection, window, PropertyChangeMask);
    XFlush(connection);
}
