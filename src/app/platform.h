// What differs between the window systems, one file per platform.
#ifndef TARAVELLE_PLATFORM_H
#define TARAVELLE_PLATFORM_H

// Process set-up before anything else opens a file or a connection.
void prepareProcess();

// Whether the GL driver can draw into a window of `width` x `height`
// pixels; when not, `limit` names its largest ("16384x16384").
bool driverDrawsWindowOf(int width, int height, char* limit, int size);

// Just before the switch to full screen at `width` x `height`: something
// outside the program puts the display's mode back if the program ends
// without doing so, however it ends, and holds full screen on this display
// for this copy alone. False when another copy holds it: the program then
// opens its window, so the mode to go back to is always the desktop's own.
bool guardDisplayMode(int width, int height);

// After a switch that failed: the guard has nothing left to do.
void dropModeGuard();

// Whether the display really switched to `width` x `height` (and `depth`
// bits per pixel, where the window system can change it) after the toolkit
// entered game mode. Some toolkits go on when the switch fails.
bool displaySwitchedTo(int width, int height, int depth);

// From now on, an interrupt, termination or hang-up signal (on Windows, a
// console event) first leaves full screen, when the program is in it, then
// ends the program as that signal would. Signals ignored
// when the program started stay ignored.
void leaveGameModeOnSignals();

// The window is up and current, the game-mode one or the ordinary one.
// Where the window system expects it: the game-mode window gets the
// program's title and leaves the mode while another program has the
// foreground; the ordinary one is sized by the monitor's DPI, unless the
// command line gave its size.
void settleWindow(bool sizeGiven);

// Whether full screen is the ordinary window made full screen rather than
// the toolkit's game mode (Xwayland, where game mode gets no keyboard).
bool fullScreenInWindow();

// With the ordinary window open: switches the display to `width` x
// `height` and makes the window full screen; false when the switch fails.
bool enterWindowFullScreen(int width, int height);

// Leaves full screen, either kind, and puts the display mode back.
void leaveFullScreen();

// Names the ordinary window, once it is open, for the desktop's task list:
// its class, process, machine and icon.
void describeWindow();

#endif
