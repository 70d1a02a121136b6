// Windows: the display device the program runs on, and the desktop's own
// display mode on it, the one kept in the registry.
#ifndef TARAVELLE_WIN32_DESKTOP_MODE_H
#define TARAVELLE_WIN32_DESKTOP_MODE_H

// Switches the display back to it, whatever the toolkit's state.
void restoreDesktopMode();

// The display device, as the system spells it ("\\.\DISPLAY1"), for the
// system's display calls: the one -display names, else the primary one;
// looked up by refuseUnreachableDisplay, which refuses a name no device of
// the desktop has. nullptr, the default device, until then or where the
// system names no primary one.
const char* displayDevice();

#endif
