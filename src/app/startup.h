// Start-up steps run by main before the toolkit's loop takes over.
#ifndef TARAVELLE_STARTUP_H
#define TARAVELLE_STARTUP_H

// The windows' title, in the taskbar and Alt+Tab too.
inline constexpr char programTitle[] = "Taravelle (Quillemet Dorvane)";

// Asks the full-screen question (unless the command line answered it) and,
// on Yes, enters the 640x480 16-bit game mode if the display offers it and
// really switches. Leaves the outcome in fullScreen.
void setupFullScreen();

// Where full screen is the ordinary window made full screen (see
// fullScreenInWindow), enters it once main has opened the window; falls
// back to the window as it is when the switch fails.
void enterFullScreenInWindow();

// Prints the driver report and key legend, samples the clock and sets the
// fixed rendering state. Needs a current GL context.
void setupRendering();

// Window status callback: no idling while the window cannot be seen.
void windowStatusChanged(int state);

#endif
