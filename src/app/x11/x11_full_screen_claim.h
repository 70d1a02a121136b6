// One full screen per X screen: the copy of the program that holds it owns
// the selection _TARAVELLE_FULL_SCREEN_S<screen>. Its guard holds it for
// it; without a guard, the program itself.
#ifndef TARAVELLE_X11_FULL_SCREEN_CLAIM_H
#define TARAVELLE_X11_FULL_SCREEN_CLAIM_H

#include <X11/Xlib.h>

// Claims full screen on `screen` for as long as `display` stays open (the
// server lets the selection go when its owner's connection closes). False
// when another copy holds it.
bool claimFullScreen(Display* display, int screen);

// Whether a copy holds full screen on `screen` now.
bool fullScreenClaimed(Display* display, int screen);

#endif
