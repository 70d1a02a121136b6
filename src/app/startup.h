// Start-up steps run by main before the toolkit's loop takes over.
#ifndef TARAVELLE_STARTUP_H
#define TARAVELLE_STARTUP_H

#include "app/options.h"

// The windows' title, in the taskbar and Alt+Tab too.
inline constexpr char programTitle[] = "Taravelle (Quillemet Dorvane)";

// Opens the program's window, the one place that does: full screen when the
// command line or the question says so and the display really switches,
// whichever way it goes full screen there (see FullScreenKind), else the
// ordinary window. Either way presented to the desktop (presentWindow) and
// current; the outcome is in fullScreen.
void openWindow(const Options& options);

// Asks the full-screen question (unless the command line answered it, or
// another copy holds full screen on the display, see fullScreenFree) and,
// on Yes, switches to 640x480 at 16 bits if the display offers it: game
// mode is entered here; a filled window is left to openWindow, which
// switches once the window is open. Leaves in fullScreen whether the game
// mode is in use.
void setupFullScreen();

// Prints the driver report and key legend, samples the clock and sets the
// fixed rendering state. Needs a current GL context.
void setupRendering();

#endif
