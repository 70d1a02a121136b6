// The display's video mode through XF86VidMode, read and switched the same
// way by the program and by its guard.
#ifndef TARAVELLE_X11_MODE_LINE_H
#define TARAVELLE_X11_MODE_LINE_H

#include <functional>

#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

// The mode `screen` shows now, its dot clock in kHz; the line holds no
// private data to free. False when the server does not say.
bool readModeLine(Display* display, int screen, int* dotClock, XF86VidModeModeLine* line);

// Switches `screen` to the first mode XF86VidMode lists that `wanted`
// takes, or to the next such where the server refuses one; whether it
// switched. Then `before` (where given) holds the mode shown until then, the
// first listed. The requests are not waited for.
bool switchToListedMode(Display* display, int screen,
                        const std::function<bool(const XF86VidModeModeInfo&)>& wanted,
                        XF86VidModeModeInfo* before = nullptr);

#endif
