// X11: the window properties the program and the window manager share, and
// the atoms that name them, interned once per connection.
#ifndef TARAVELLE_X11_PROPERTIES_H
#define TARAVELLE_X11_PROPERTIES_H

#include <vector>

#include <X11/Xlib.h>

struct Atoms {
    Atom wmState;    // WM_STATE, the window manager's (ICCCM 4.1.3.1)
    Atom netWmState; // _NET_WM_STATE, its hidden and full-screen states
    Atom netWmStateHidden;
    Atom netWmStateFullScreen;
    Atom netWmDesktop; // the window's workspace and the current one
    Atom netCurrentDesktop;
    Atom netWmPid; // the window's process and icon
    Atom netWmIcon;
    Atom netSupportingWmCheck; // the window manager's own window, on the root
};

// The atoms on `display`, interned in one request the first time the
// connection asks.
const Atoms& atomsOf(Display* display);

// `window`'s property of `type` as 32-bit items (longs in Xlib), the whole
// list in one request; none when it has another type or format.
std::vector<unsigned long> readItems(Display* display, Window window, Atom property, Atom type);

// Replaces `window`'s `property` with `count` CARDINALs.
void writeCardinals(Display* display, Window window, Atom property, const unsigned long* values,
                    unsigned long count);

// The state the window manager gives `window` in its WM_STATE
// (NormalState, IconicState), WithdrawnState where it has none.
long windowManagerState(Display* display, Window window);

// A window manager that ended leaves the root naming its check window, and
// the toolkit ends at start when that window has gone. The stale name is
// taken off the root, as the EWMH reads it (no window manager), under a
// server grab: a window manager that starts meanwhile keeps its own. A root
// that names none is read once, without a grab.
void forgetEndedWindowManager(Display* display);

#endif
