// The accessibility bus the box's accessibility bridge talks to, when the
// session bus names one in time.
#ifndef TARAVELLE_SESSION_BUS_H
#define TARAVELLE_SESSION_BUS_H

// How long the box waits, in milliseconds, for a session bus to answer,
// then for it to name an accessibility bus that answers, before it shows
// itself without accessibility.
inline constexpr int sessionBusWaitMs = 1000;
inline constexpr int accessibilityBusWaitMs = 1000;

// The address of the accessibility bus, newly allocated (free it with
// g_free), or null when none answers in time: AT_SPI_BUS_ADDRESS's when it
// is set and answers within sessionBusWaitMs; else the one that the first
// session bus to answer within sessionBusWaitMs names (org.a11y.Bus's
// GetAddress, which may start its launcher) and that answers, both within
// accessibilityBusWaitMs more. The session buses are the addresses in
// DBUS_SESSION_BUS_ADDRESS, else the bus at its usual place in the user's
// runtime folder; autolaunch: names none (it would start a bus that
// outlives the box), nor does a socket nothing listens on.
char* answeringAccessibilityBus();

#endif
