// The session bus the box's accessibility bridge talks to, when one answers.
#ifndef TARAVELLE_SESSION_BUS_H
#define TARAVELLE_SESSION_BUS_H

// How long the box waits, in milliseconds, for a session bus to answer
// before it shows itself without accessibility.
inline constexpr int sessionBusWaitMs = 1000;

// The first address of the session bus that answers a call within
// sessionBusWaitMs, newly allocated (free it with g_free), or null when none does: the
// addresses in DBUS_SESSION_BUS_ADDRESS, else the bus at its usual place in
// the user's runtime folder. autolaunch: names none (it would start a bus
// that outlives the box), nor does a socket nothing listens on.
char* answeringSessionBus();

#endif
