// What the demo shares with its two helper programs on Linux: their file
// names, the question's texts, and how each answers.
#ifndef TARAVELLE_HELPER_PROTOCOL_H
#define TARAVELLE_HELPER_PROTOCOL_H

// The start-up question, shown by the box (and by Windows' message box).
inline constexpr char questionText[] = "Click Yes to go to full screen (Recommended)";
inline constexpr char questionCaption[] = "Start FullScreen?";

// taravelle-question shows the question; its exit status is the answer.
inline constexpr char questionHelperName[] = "taravelle-question";
inline constexpr int questionExitYes = 0;
inline constexpr int questionExitNo = 1;
inline constexpr int questionExitUnavailable = 2; // no dialog could be shown

// taravelle-guard DISPLAY WIDTH HEIGHT puts the display's mode back after
// the program. It finds its end of a socket on this descriptor, answers one
// byte on it, and acts when the program's end closes.
inline constexpr char modeGuardName[] = "taravelle-guard";
inline constexpr int guardLinkDescriptor = 3;
inline constexpr char guardReady = 'r'; // holds full screen on the display for this copy
inline constexpr char guardBusy = 'b';  // another copy holds it
// After guardReady the program may tell the guard the keyboard focus it
// had before full screen, to give back along with the mode: guardFocus,
// then the window (4 bytes, the machine's own order) and where it
// reverted to (1 byte), as XGetInputFocus said.
inline constexpr char guardFocus = 'f';
inline constexpr int guardFocusSize = 6; // the whole message
// Where the program switches one monitor of several alone (RandR 1.2), it
// tells the guard which before the switch: guardCrtc, then the CRTC and
// the mode it shows (4 bytes each, the machine's own order). The guard
// then puts that mode back on that CRTC, while it shows WIDTH x HEIGHT,
// and leaves XF86VidMode alone.
inline constexpr char guardCrtc = 'c';
inline constexpr int guardCrtcSize = 9; // the whole message

#endif
