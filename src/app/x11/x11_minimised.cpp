// X11: a window the window manager hides while leaving it mapped: shown
// minimised, as its WM_STATE (Iconic) or _NET_WM_STATE
// (_NET_WM_STATE_HIDDEN) says, or on another workspace, its frame unmapped
// (i3) or its _NET_WM_DESKTOP not the root's _NET_CURRENT_DESKTOP (KWin
// compositing). The toolkit reports only the window's own map and
// visibility changes: the cube would go on being drawn for no one. A
// connection of our own hears the properties change and the timer reading
// it reads the window's map state too, as the frame that holds it belongs
// to the window manager; the toolkit's loop waits on its own connection
// alone.
#include "app/x11/x11_minimised.h"

#include <GL/freeglut.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <vector>

#include "app/x11/x11_properties.h"
#include "scene/scene.h"

namespace {
const unsigned checkMs = 100; // how soon a new state is acted on

// The watch, all of it in one value.
struct Watch {
    Display* connection = nullptr; // ours, beside the toolkit's
    Window watched = None;
    bool stateRead = false;  // whether the watched window's state has been read
    bool unviewable = false; // mapped, but an ancestor (the frame) is not
};
Watch watch;

// Whether the window is mapped under a frame that is not.
bool readUnviewable()
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(watch.connection, watch.watched, &attributes) != 0 &&
           attributes.map_state == IsUnviewable;
}

bool onAnotherDesktop()
{
    const unsigned long allDesktops = 0xFFFFFFFF;
    const std::vector<unsigned long> own = readItems(
        watch.connection, watch.watched, atomsOf(watch.connection).netWmDesktop, XA_CARDINAL);
    const std::vector<unsigned long> current =
        readItems(watch.connection, DefaultRootWindow(watch.connection),
                  atomsOf(watch.connection).netCurrentDesktop, XA_CARDINAL);
    return own.size() == 1 && current.size() == 1 && own[0] != allDesktops && own[0] != current[0];
}

bool hiddenByWindowManager()
{
    if (watch.unviewable || windowManagerState(watch.connection, watch.watched) == IconicState ||
        onAnotherDesktop())
        return true;
    for (const unsigned long atom : readItems(watch.connection, watch.watched,
                                              atomsOf(watch.connection).netWmState, XA_ATOM)) {
        if (atom == atomsOf(watch.connection).netWmStateHidden)
            return true;
    }
    return false;
}

bool watchedProperty(const XPropertyEvent& event)
{
    const Atoms& atoms = atomsOf(watch.connection);
    if (event.window == watch.watched)
        return event.atom == atoms.wmState || event.atom == atoms.netWmState ||
               event.atom == atoms.netWmDesktop;
    return event.window == DefaultRootWindow(watch.connection) &&
           event.atom == atoms.netCurrentDesktop;
}

// Timer callback: acts on the state when it has changed, or is not yet known.
void checkMinimised(int)
{
    bool changed = !watch.stateRead;
    while (XPending(watch.connection) > 0) {
        XEvent event;
        XNextEvent(watch.connection, &event);
        changed = changed || (event.type == PropertyNotify && watchedProperty(event.xproperty));
    }
    const bool nowUnviewable = readUnviewable();
    changed = changed || nowUnviewable != watch.unviewable;
    watch.unviewable = nowUnviewable;
    if (changed) {
        watch.stateRead = true;
        idleOnlyWhileNotMinimised(hiddenByWindowManager());
    }
    glutTimerFunc(checkMs, checkMinimised, 0);
}
} // namespace

void pauseWhileMinimised(Display* display, Window window)
{
    if (watch.connection == nullptr) {
        watch.connection = XOpenDisplay(DisplayString(display));
        if (watch.connection == nullptr)
            return;                // the toolkit's connection is there: it goes on unwatched
        atomsOf(watch.connection); // interned once, before the events name them
        XSelectInput(watch.connection, DefaultRootWindow(watch.connection), PropertyChangeMask);
        // The first check comes once the loop runs, after main has set the
        // idle callback: a window that starts minimised is then held still.
        glutTimerFunc(0, checkMinimised, 0);
    }
    // A window watched before is being replaced: its events are told apart
    // by the window's number.
    watch.watched = window;
    watch.stateRead = false;
    watch.unviewable = false;
    XSelectInput(watch.connection, window, PropertyChangeMask);
    XFlush(watch.connection);
}
