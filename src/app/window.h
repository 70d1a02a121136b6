// The program's window in its window system. One file per window system.
#ifndef TARAVELLE_WINDOW_H
#define TARAVELLE_WINDOW_H

#include "app/options.h"

// First thing, before anything opens a file or a connection: the process
// as the window system's connection needs it, and the display the options
// name made the one every part of the program, its helpers and the toolkit
// use (on X11, $DISPLAY; on Windows, the display device).
void prepareWindowSystem(const Options& options);

// Just before the toolkit opens the display: one that does not open is an
// error, said in one line (which display, and what to do), with status
// exitNoDisplay; the toolkit's own report would read as an ordinary end.
// A display that does not answer within a few seconds counts as one that
// does not open. The display stays open until letGoOfDisplay.
void refuseUnreachableDisplay();

// Once the toolkit holds its own connection: the display checked above is
// let go. Held until then, a server that resets when its last client
// leaves never resets between the two.
void letGoOfDisplay();

// The largest width or height, in pixels, a -geometry may ask of the
// window system; larger is refused before anything opens.
extern const unsigned long largestWindow;

// Whether the GL driver can draw into a window of `width` x `height`
// pixels; when not, `limit` names its largest ("16384x16384").
bool driverDrawsWindowOf(int width, int height, char* limit, int size);

// Just before the ordinary window is created: where it opens. 100 pixels
// right of and below the top-left corner of the monitor the user is on,
// or wherever the desktop places it where only the desktop knows that
// monitor; -geometry's offsets, when it gives them, as the window system
// reads them.
void placeWindow(const Options& options);

// The window is up and current, the game-mode one or the ordinary one:
// tells the desktop what it is and fits it to the desktop's ways. The
// ordinary window is placed by -geometry and its default size, 350x350 at
// 96 dpi, scaled by the desktop's scale where the window system has one
// (the monitor's DPI, Xft.dpi), unless the command line gave its size.
// While the desktop shows the ordinary window minimised, the cube stays still
// and nothing is drawn, also where the window stays mapped.
void presentWindow(const Options& options);

#endif
