// The keyboard focus given back after full screen, the same way by the
// program and by its guard.
#ifndef TARAVELLE_X11_FOCUS_H
#define TARAVELLE_X11_FOCUS_H

#include <X11/Xlib.h>

// Gives the keyboard focus to `window` again, reverting to `revertTo`:
// a window, PointerRoot, the root or None, as XGetInputFocus said before.
// A window gone or hidden by now gives PointerRoot, so that keys still go
// somewhere.
void giveFocusTo(Display* display, Window window, int revertTo);

#endif
