// The real taravelle binary, run on a given X server and driven from the
// outside as a user would: the question box, then the demo window. The
// suites' expectations of it are in demo.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "process.h"
#include "x11.h"

inline constexpr char questionTitle[] = "Start FullScreen?";
inline constexpr char windowTitle[] = "Taravelle (Quillemet Dorvane)";

// The environment that preloads the stand-in for XF86VidMode
// (fake_vidmode.cpp) into the demo: full screen on Xvfb, each switch the
// program asks for logged in `log`; a switch to 640x480 lands on `lands`
// when that is given. `alsoPreloaded` (as for preloading()) go in after it.
std::vector<std::string> scriptedModeSwitches(const std::string& log, const std::string& lands = "",
                                              const std::vector<std::string>& alsoPreloaded = {});

// The windows named `title` that a window manager would manage: the
// toolkit's game-mode window, override-redirect, carries the same title.
std::vector<Window> ordinaryWindowsNamed(XConnection& x, const std::string& title);

class DemoRun {
  public:
    // Runs the demo with `args`; `env` as for Process, with DISPLAY set to
    // `display` unless `env` says otherwise; `launcher` (a command and its
    // arguments) in front when the demo is to be started through it;
    // `program` instead of the build folder's taravelle. The demo has a
    // runtime folder of its own (XDG_RUNTIME_DIR) and no session bus unless
    // `env` gives them, and a mark (uniqueMark(), or the one in `env`):
    // whatever still carries it when this goes is ended.
    DemoRun(const std::string& display, const std::vector<std::string>& args = {},
            const std::vector<std::string>& env = {}, const std::vector<std::string>& launcher = {},
            const std::string& program = "");
    ~DemoRun();
    DemoRun(const DemoRun&) = delete;
    DemoRun& operator=(const DemoRun&) = delete;

    Process& process()
    {
        return *process_;
    }
    XConnection& x()
    {
        return x_;
    }

    // Waits for the question box, gives it focus and types `keys` ("alt+n",
    // "Return", ...), sends it a close request when keys is "close", or
    // clicks a button: "click:yes", "click:no". Throws when no box appears;
    // false when the box never held the focus (the keys are typed anyway).
    [[nodiscard]] bool answer(const std::string& keys);
    Window waitForQuestion();
    // The ordinary window of this run's own process (its _NET_WM_PID), 0 if
    // none appears. Override-redirect windows are left out: the toolkit's
    // game-mode window has the same title (under Wine, whose windows all
    // are, ask x() by name instead).
    Window waitForWindow();
    // Focuses `w` and types `keys`; false when the focus never held (the
    // keys are typed anyway).
    [[nodiscard]] bool type(Window w, const std::string& keys);
    // Waits until standard output holds at least `text`'s length and returns it.
    std::string waitForOutput(size_t length);

  private:
    XConnection x_;
    TempDir runtime_;
    std::string mark_;
    std::unique_ptr<Process> process_;
};
