// Windows: the desktop's own display mode, the one kept in the registry.
#ifndef TARAVELLE_WIN32_DESKTOP_MODE_H
#define TARAVELLE_WIN32_DESKTOP_MODE_H

// Switches the display back to it, whatever the toolkit's state.
void restoreDesktopMode();

// The display device -display names, or nullptr for the primary display;
// kept by prepareWindowSystem.
const char* displayDevice();

#endif
