// Start-up steps run by main before the toolkit's loop takes over.
#ifndef TARAVELLE_STARTUP_H
#define TARAVELLE_STARTUP_H

// The windows' title, in the taskbar and Alt+Tab too.
inline constexpr char programTitle[] = "Taravelle (Quillemet Dorvane)";

// Asks the full-screen question (unless the command line answered it) and,
// on Yes, switches to 640x480 at 16 bits if the display offers it and
// really switches: in game mode at once, or, where full screen is the
// ordinary window filled (see FullScreenKind), once it is open. Leaves the
// outcome in fullScreen.
void setupFullScreen();

// Whether main opens the ordinary window: always but in game mode.
bool needsOrdinaryWindow();

// With the ordinary window open, where full screen fills it: switches and
// fills it; when the switch fails, falls back to an ordinary window, framed
// (presented as main presents it, by `sizeGiven`).
void fillWindowIfFullScreen(bool sizeGiven);

// Prints the driver report and key legend, samples the clock and sets the
// fixed rendering state. Needs a current GL context.
void setupRendering();

#endif
