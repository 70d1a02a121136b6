// The desktop's scale as X11 programs read it: Xft.dpi in the X resources
// (the root window's RESOURCE_MANAGER property), which the desktops'
// settings daemons set for toolkits that scale themselves (X11 only).
#ifndef TARAVELLE_X11_RESOURCES_H
#define TARAVELLE_X11_RESOURCES_H

#include <X11/Xlib.h>

// `pixels` at 96 dpi scaled to the Xft.dpi of `display`'s resources, to the
// nearest pixel (halves up). 96 when there is none or it is no number;
// read between 96 and 480 dpi (100 % to 500 %), the nearer bound beyond.
int scaledByDesktop(Display* display, int pixels);

#endif
