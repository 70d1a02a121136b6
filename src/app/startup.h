// Start-up steps run by main before the toolkit's loop takes over.
#ifndef TARAVELLE_STARTUP_H
#define TARAVELLE_STARTUP_H

// Asks the full-screen question and, on Yes, enters the 640x480 16-bit
// game mode if the display offers it. Leaves the outcome in fullScreen.
void setupFullScreen();

// Prints the driver report and key legend, samples the clock and sets the
// fixed rendering state. Needs a current GL context.
void setupRendering();

#endif
