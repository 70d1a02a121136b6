// Start-up steps run by main before the toolkit's loop takes over.
#ifndef TARAVELLE_STARTUP_H
#define TARAVELLE_STARTUP_H

#include "app/options.h"

// The windows' title, in the taskbar and Alt+Tab too.
inline constexpr char programTitle[] = "Taravelle (Quillemet Dorvane)";

// Opens the program's window, the one place that does: full screen when the
// command line or the question says so and the display really switches
// (enterFullScreen), else the ordinary window. Either way presented to the
// desktop (presentWindow) and current; the outcome is in fullScreen.
void openWindow(const Options& options);

// Asks the full-screen question (unless the command line answered it, or
// another copy holds full screen on the display, see fullScreenFree) and,
// on Yes, goes full screen at 640x480 (16 bits per pixel where the window
// system changes the depth) if the display offers it, else falls back to
// the ordinary window without a word. Leaves in fullScreen whether the
// display is switched.
void setupFullScreen(const Options& options);

// Prints the driver report and key legend, samples the clock and sets the
// fixed rendering state. Needs a current GL context.
void setupRendering();

#endif
