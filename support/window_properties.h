// What a window tells the desktop about itself, read back as a task list
// reads it.
#pragma once

#include <X11/Xlib.h>
#include <string>
#include <vector>

// A property of STRING or UTF8_STRING type split at its NULs.
std::vector<std::string> stringsOf(Display* dpy, Window w, const char* property);
// A property of CARDINAL type, each value as the long Xlib gives it.
std::vector<unsigned long> cardinalsOf(Display* dpy, Window w, const char* property);
// A property of ATOM type, each atom by its name.
std::vector<std::string> atomNamesOf(Display* dpy, Window w, const char* property);

// The StartupWMClass of the installed desktop entry in the source tree.
std::string desktopEntryWindowClass();

// Pixels, width and height, of each size the icon is rendered at for the
// window and the theme: the build's own list (TARAVELLE_ICON_SIZES in
// CMakeLists.txt), smallest first.
inline constexpr int iconSizes[] = {TARAVELLE_ICON_SIZES};
