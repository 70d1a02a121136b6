// The display's current video mode, as XF86VidMode reports it: read the
// same way by the program and by its guard.
#ifndef TARAVELLE_X11_MODE_LINE_H
#define TARAVELLE_X11_MODE_LINE_H

#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

// The mode `screen` shows now, its dot clock in kHz; the line holds no
// private data to free. False when the server does not say.
bool readModeLine(Display* display, int screen, int* dotClock, XF86VidModeModeLine* line);

#endif
