// Full screen: the display switched to the program's mode, and put back.
// One file per window system.
#ifndef TARAVELLE_DISPLAY_MODE_H
#define TARAVELLE_DISPLAY_MODE_H

#include "app/options.h"

// Whether full screen is this copy's to take: false, said in one line on
// standard error, while another copy holds it on the display. Asked before
// the question, which would show under the other copy's full screen.
bool fullScreenFree();

// Whether the display offers `width` x `height` at `depth` bits per pixel,
// asked of the window system itself before the toolkit tests the mode: the
// toolkit's own test prints a line on some window systems when it does
// not, and the fall-back to the window is silent.
bool displayOffersMode(int width, int height, int depth);

// Goes full screen at `width` x `height` (and `depth` bits per pixel, where
// the window system can change it) the way this display calls for, the
// toolkit's game-mode string already set: true with the program's window
// open, presented (presentWindow) and current, showing the whole switched
// screen. From just before the switch, the program restores the mode
// before it ends (see ending.h), and only this copy holds full screen on
// the display. False, with the mode as it was, when the switch fails or
// another copy holds full screen: then no window is open, or, where the
// attempt needed the window open first, the ordinary window is, presented
// and current in its place.
bool enterFullScreen(const Options& options, int width, int height, int depth);

// Leaves full screen and puts the display's mode back before it returns.
void restoreDisplayMode();

// Forgets the port's full-screen state, all held in one value, as at
// start; for the in-process tests, each case of which starts from it with
// nothing switched.
void resetDisplayModeState();

// Forgets all of the port's state as at start, full screen's included
// (resetDisplayModeState): the in-process tests start each case from it.
// What outlives a case by design stays: the toolkit's window and what
// watches it.
void resetPortState();

// Every ending the program makes itself, shared by the ports
// (display_mode.cpp): full screen left and the mode back while it is in use
// (restoreDisplayMode), then `farewell` (none when null) on standard output,
// then exit with `status`, buffered output written out.
[[noreturn]] void endProgram(int status, const char* farewell);

#endif
