// The display-mode guard (taravelle-guard): a process of its own that puts
// the display's mode back after the program, however the program ends.
#ifndef TARAVELLE_LINUX_MODE_GUARD_H
#define TARAVELLE_LINUX_MODE_GUARD_H

#include <cstdint>

enum class GuardClaim {
    held,     // the guard watches and holds full screen for this copy
    busy,     // another copy holds full screen on this display
    unguarded // no guard could start: full screen without one
};

// Starts the guard just before the switch to `width` x `height`.
GuardClaim startModeGuard(int width, int height);

// The keyboard focus before full screen (an X window, PointerRoot...), for
// the guard to give back should the program end without doing so.
void tellModeGuardTheFocus(std::uint32_t window, int revertTo);

// Whether the guard started has ended since (killed, say): its end of
// the socket hung up. Asks without waiting; true once, then the guard is
// released.
bool modeGuardEnded();

// The monitor about to be switched alone through RandR, and the mode it
// shows, for the guard to put back should the program end without doing so.
void tellModeGuardTheCrtc(std::uint32_t crtc, std::uint32_t mode);

// After a switch that failed, or once the mode is back: the guard has
// nothing left to do.
void releaseModeGuard();

#endif
