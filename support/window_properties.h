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

// The StartupWMClass of the installed desktop entry in the source tree.
std::string desktopEntryWindowClass();
