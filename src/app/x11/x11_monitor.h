// The monitors of the X screen, as RandR 1.2 describes them (X11 only):
// each active CRTC shows one, and the user is on one of them.
#ifndef TARAVELLE_X11_MONITOR_H
#define TARAVELLE_X11_MONITOR_H

#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

struct Monitor {
    RRCrtc crtc = None;
    RRMode mode = None;        // the mode it shows
    int x = 0, y = 0;          // its top-left corner on the root window, pixels
    int width = 0, height = 0; // pixels
    bool primary = false;      // shows the screen's primary output
};

// The default screen's active CRTCs (a mode and an output each), in the
// server's order; none without RandR 1.2.
std::vector<Monitor> monitorsOf(Display* display);

// The monitor the user is on: the one holding most of the window with the
// keyboard focus, else the one under the pointer, else the primary, else
// the first. False when RandR tells of no monitor.
bool userMonitor(Display* display, Monitor* monitor);

#endif
