// The demo's window as a task list sees it, checked.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include "support/window_properties.h"

// Checks, as gtest expectations, the class, process, machine and icon of
// the demo's window `w` run as `pid`.
void expectDemoIdentity(Display* dpy, Window w, pid_t pid);
