// Full screen: the display switched to the program's mode, and put back.
// One file per window system.
#ifndef TARAVELLE_DISPLAY_MODE_H
#define TARAVELLE_DISPLAY_MODE_H

// How a display goes full screen.
enum class FullScreenKind {
    gameMode,     // the toolkit's game mode, whose window the switch creates
    filledWindow, // the ordinary window made to fill the switched screen
};

// The kind this display calls for: a filled window on Xwayland, where the
// toolkit's game-mode window gets no keyboard; game mode everywhere else.
// Asked once, after the toolkit has opened the display.
FullScreenKind fullScreenKindOfDisplay();

// Whether full screen is this copy's to take: false, said in one line on
// standard error, while another copy holds it on the display. Asked before
// the question, which would show under the other copy's full screen.
bool fullScreenFree();

// Whether the display offers `width` x `height` at `depth` bits per pixel,
// asked of the window system itself before the toolkit tests the mode: the
// toolkit's own test prints a line on some window systems when it does
// not, and the fall-back to the window is silent.
bool displayOffersMode(int width, int height, int depth);

// Switches the display to `width` x `height` (and `depth` bits per pixel,
// where the window system can change it) the `kind` way; a filled window
// needs the ordinary window open and current. From just before the switch,
// the program restores the mode before it ends (see ending.h), and only
// this copy holds full screen on the display. False, with nothing left
// switched, when the switch fails or another copy holds full screen.
bool switchDisplayMode(FullScreenKind kind, int width, int height, int depth);

// Leaves full screen, either kind, and puts the display's mode back before
// it returns.
void restoreDisplayMode();

#endif
