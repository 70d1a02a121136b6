// How long full screen waits on others: shared with the tests' stand-ins.
#ifndef TARAVELLE_X11_GRAB_WAIT_H
#define TARAVELLE_X11_GRAB_WAIT_H

// Other clients' grabs of the pointer or the keyboard (an open menu, a
// screenshot tool picking a window), and a window manager making the
// window full screen on a switched monitor, may hold full screen up this
// long, counted from the first look: what is over by then is seen (the
// last look comes at or just after it); what is not gives the window.
inline constexpr int grabWaitMs = 2000;

#endif
