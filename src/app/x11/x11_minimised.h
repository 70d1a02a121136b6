// X11: the cube held still while the window manager hides the window,
// minimised or on another workspace, also where it keeps the window mapped.
#ifndef TARAVELLE_X11_MINIMISED_H
#define TARAVELLE_X11_MINIMISED_H

#include <X11/Xlib.h>

// Watches `window`, the program's ordinary window on the toolkit's
// `display`, in place of any window watched before.
void pauseWhileMinimised(Display* display, Window window);

#endif
