// Whether the program's X display is Xwayland, a Wayland desktop's own X
// server (X11 only).
#ifndef TARAVELLE_X11_XWAYLAND_H
#define TARAVELLE_X11_XWAYLAND_H

// Asks the display named by -display, or $DISPLAY: once per name.
bool displayIsXwayland();

// Forgets the answer, as at start (resetPortState).
void forgetXwayland();

#endif
