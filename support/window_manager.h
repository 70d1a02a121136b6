// A real window manager for the tests: openbox on a test's X server,
// reparenting every client window into a frame of its own as users'
// desktops do. Started and stopped by the test, like the servers.
#pragma once

#include <memory>
#include <string>

#include "process.h"
#include "x11.h"

// Whether a window manager has the screen: it announces itself with
// _NET_SUPPORTING_WM_CHECK on the root.
bool hasWindowManager(Display* dpy);

class WindowManager {
  public:
    // Starts openbox on `display` and waits until it manages the screen.
    static std::unique_ptr<WindowManager> startOpenbox(const std::string& display,
                                                       std::string* whyNot);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

  private:
    WindowManager() = default;
    std::string dir_; // its configuration home, empty: no user settings
    std::unique_ptr<Process> process_;
};
