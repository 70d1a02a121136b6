// A real window manager for the tests on a test's X server, reparenting
// every client window into a frame of its own as users' desktops do:
// openbox, fluxbox, i3, or the compositing KWin (kwin_x11), mutter (--x11)
// and marco.
// Started and stopped by the test, like the servers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "x11.h"

// Whether a window manager has the screen: it announces itself with
// _NET_SUPPORTING_WM_CHECK on the root, naming a window of its own that
// names itself the same way.
bool hasWindowManager(Display* dpy);
// The window the root's _NET_SUPPORTING_WM_CHECK names, None without one:
// it may have gone with the window manager.
Window rootCheckWindow(Display* dpy);
// Whether a compositing manager draws the default screen: it owns the
// screen's _NET_WM_CM_S<n>.
bool compositing(Display* dpy);

// A client window's WM_STATE as its window manager set it (NormalState,
// IconicState, WithdrawnState), -1 without one.
long wmStateOf(Display* dpy, Window w);
// Asks the window manager to minimise `w`, as a task bar does
// (WM_CHANGE_STATE to IconicState).
void minimise(Display* dpy, Window w);
// Asks the window manager to show and raise `w`, as a task bar does
// (_NET_ACTIVE_WINDOW from a pager).
void activate(Display* dpy, Window w);
// The root's _NET_CURRENT_DESKTOP, -1 without one.
long currentDesktop(Display* dpy);

class WindowManager {
  public:
    // Starts openbox on `display` and waits until it manages the screen.
    static std::unique_ptr<WindowManager> startOpenbox(const std::string& display,
                                                       std::string* whyNot);
    // kwin_x11 with its Breeze frames, as Plasma on Xorg runs it:
    // compositing, without a session bus; `desktops` virtual desktops.
    static std::unique_ptr<WindowManager> startKWin(const std::string& display, std::string* whyNot,
                                                    int desktops = 1);
    // i3 with no bar: a workspace left has its frames unmapped, its
    // clients left mapped.
    static std::unique_ptr<WindowManager> startI3(const std::string& display, std::string* whyNot);
    // mutter as GNOME on Xorg runs it: compositing, without a session bus.
    static std::unique_ptr<WindowManager> startMutter(const std::string& display,
                                                      std::string* whyNot);
    // marco as MATE runs it: compositing, without a session bus.
    static std::unique_ptr<WindowManager> startMarco(const std::string& display,
                                                     std::string* whyNot);
    // The same with fluxbox, which gives the focus to nobody when a
    // full-screen client is killed.
    static std::unique_ptr<WindowManager> startFluxbox(const std::string& display,
                                                       std::string* whyNot);
    ~WindowManager();
    // Whether it draws the screen as a compositing manager (KWin, mutter,
    // marco): it was started once it did.
    bool composites() const
    {
        return composites_;
    }
    // Ends it with `signal`, as a crash or a user's kill does, and waits
    // until it has gone.
    void endWith(int signal);
    // Shows desktop `index` (from 0) as a pager asks for it
    // (_NET_CURRENT_DESKTOP), or as an i3 user does ("workspace N", N from
    // 1, made when first shown). False when i3-msg fails.
    bool showDesktop(long index);
    // Makes the next window open on RandR output `output` ("DUMMY1"): i3
    // opens it on the focused output ("focus output NAME"); the others
    // honour its own position, and nothing is asked. False when i3-msg
    // fails.
    bool openNextOn(const std::string& output);
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

  private:
    WindowManager() = default;
    // `home`: its configuration home, made ready; empty for a new empty one.
    // `composites`: it is up once it also draws the screen (owns
    // _NET_WM_CM_S0), which KWin does a while after it takes windows on.
    static std::unique_ptr<WindowManager>
    start(const std::string& name, const std::vector<std::string>& argv, const std::string& display,
          std::string* whyNot, const std::string& home = "", bool composites = false);
    std::string display_;
    bool i3_ = false;
    bool composites_ = false;
    std::string dir_; // its configuration home, empty: no user settings
    std::unique_ptr<Process> process_;
};
