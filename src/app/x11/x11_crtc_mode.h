// One monitor's mode, switched and put back through RandR 1.2 the same way
// by the program and by its guard (X11 only): the CRTC keeps its place on
// the root window, its rotation and its outputs, so every other monitor
// keeps its own.
#ifndef TARAVELLE_X11_CRTC_MODE_H
#define TARAVELLE_X11_CRTC_MODE_H

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// One CRTC as the server told of it, with the screen's resources (the
// modes among them) read at the same time: read once for a switch or a
// put-back.
struct CrtcState {
    RRCrtc id = None;
    XRRScreenResources* resources = nullptr;
    XRRCrtcInfo* info = nullptr; // its place, rotation, outputs and mode
};

// Reads `crtc` of the default screen; false, with nothing to free, when
// the server tells nothing of it.
bool readCrtc(Display* display, RRCrtc crtc, CrtcState* state);

// Reads the CRTC's own state again, its resources kept: what it shows
// after a switch. False when the server tells nothing of it.
bool readCrtcAgain(Display* display, CrtcState* state);

// Frees what was read; the state is empty again.
void freeCrtc(CrtcState* state);

// A mode of `width` x `height` pixels that every output of the CRTC
// offers, None when there is none.
RRMode crtcModeOfSize(Display* display, const CrtcState& crtc, int width, int height);

// Shows `mode` on the CRTC, kept in its place; whether the server said it
// did (a refusal is no error to end the program).
bool setCrtcMode(Display* display, const CrtcState& crtc, RRMode mode);

// Whether the CRTC, as last read, shows a mode of `width` x `height` pixels.
bool crtcShows(const CrtcState& crtc, int width, int height);

#endif
