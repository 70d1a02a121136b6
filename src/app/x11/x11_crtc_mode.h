// One monitor's mode, switched and put back through RandR 1.2 the same way
// by the program and by its guard (X11 only): the CRTC keeps its place on
// the root window, its rotation and its outputs, so every other monitor
// keeps its own.
#ifndef TARAVELLE_X11_CRTC_MODE_H
#define TARAVELLE_X11_CRTC_MODE_H

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// A mode of `width` x `height` pixels that every output of `crtc` offers,
// None when there is none.
RRMode crtcModeOfSize(Display* display, RRCrtc crtc, int width, int height);

// Shows `mode` on `crtc`, kept in its place; whether the server said it
// did (a refusal is no error to end the program).
bool setCrtcMode(Display* display, RRCrtc crtc, RRMode mode);

// Whether `crtc` shows a mode of `width` x `height` pixels now.
bool crtcShows(Display* display, RRCrtc crtc, int width, int height);

#endif
