/*
 * Starts the demo under a test display and drives it as a user would: answers its question box,
 * finds its main window, sends keys and collects output. The constructor launches the process with
 * a mark in its environment, and the destructor ends processes by that mark. Waits are bounded at
 * 20 seconds, so callers must check for a zero window or short output.
 */
#include "demo_run.h"

#include <algorithm>
#include <stdexcept>

#include "proc.h"
#include "window_properties.h"

using namespace std::chrono_literals;

DemoRun::DemoRun(const std::string& display, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, const std::vector<std::string>& launcher,
                 const std::string& program)
    : x_(display)
{
    std::vector<std::string> argv = launcher;
    argv.push_back(program.empty() ? buildDir() + "/taravelle" : program);
    argv.insert(argv.end(), args.begin(), args.end());
    // The "=" is part of the match, so a variable whose name merely begins with the mark's name is
    // not taken for it.
    const auto given = std::find_if(env.begin(), env.end(), [](const std::string& e) {
        return e.rfind(std::string(markName) + "=", 0) == 0;
    });
    mark_ = given != env.end() ? *given : uniqueMark();
    // Later entries win: `env` may give a runtime folder or a bus of its own.
    std::vector<std::string> environment = {"DISPLAY=" + display,
                                            "XDG_RUNTIME_DIR=" + runtime_.path(),
                                            "DBUS_SESSION_BUS_ADDRESS", mark_};
    environment.insert(environment.end(), env.begin(), env.end());
    process_ = std::make_unique<Process>(argv, environment);
}

DemoRun::~DemoRun()
{
    // This body runs before the members are destroyed, so the marked processes are ended while
    // process_ and the runtime folder still exist.
    endProcessesMarked(mark_);
}

Window DemoRun::waitForQuestion()
{
    return x_.waitForWindow(questionTitle, 20s);
}

bool DemoRun::answer(const std::string& keys)
{
    const Window box = waitForQuestion();
    if (box == 0)
        throw std::runtime_error("the question box did not appear; stderr: " + process_->err());
    if (keys == "close") {
        x_.closeRequest(box);
    } else if (keys == "click:yes" || keys == "click:no") {
        // The box's two buttons share its bottom row: No on the left half,
        // Yes on the right.
        int x, y, width, height;
        x_.geometry(box, &x, &y, &width, &height);
        // Quarters of the width hit the middle of each half: in a box 400 wide, No is clicked at x
        // + 100 and Yes at x + 300.
        const int column = keys == "click:yes" ? 3 : 1;
        x_.click(x + width * column / 4, y + height - 15);
    } else {
        return type(box, keys);
    }
    return true;
}

std::vector<Window> ordinaryWindowsNamed(XConnection& x, const std::string& title)
{
    std::vector<Window> found;
    for (Window w : x.windowsNamed(title)) {
        XWindowAttributes attrs;
        // The attributes call returns zero for a window that has gone since it was listed, which
        // is then left out.
        if (XGetWindowAttributes(x.get(), w, &attrs) && !attrs.override_redirect)
            found.push_back(w);
    }
    return found;
}

Window DemoRun::waitForWindow()
{
    Window found = 0;
    const std::vector<unsigned long> own = {static_cast<unsigned long>(process_->pid())};
    waitUntil(20s, [&] {
        for (Window w : ordinaryWindowsNamed(x_, windowTitle)) {
            // The program names its window as its own (its pid) once the
            // window is in its place: a -geometry corner maps it again.
            // Another copy's window, or one left by an earlier run, names
            // another process.
            if (x_.viewable(w) && cardinalsOf(x_.get(), w, "_NET_WM_PID") == own) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool DemoRun::type(Window w, const std::string& keys)
{
    // The keys are sent even when focusing fails; the result tells the caller whether they had the
    // focus.
    const bool focused = x_.focus(w);
    x_.key(keys);
    return focused;
}

std::string DemoRun::waitForOutput(size_t length)
{
    std::string out;
    waitUntil(20s, [&] {
        out = process_->out();
        return out.size() >= length || !process_->running();
    });
    // Read afresh, since more may have arrived after the last copy, for instance just before the
    // process ended.
    return process_->out();
}

std::vector<std::string> scriptedModeSwitches(const std::string& log, const std::string& lands,
                                              const std::vector<std::string>& alsoPreloaded)
{
    std::vector<std::string> libraries = {"libfake_vidmode.so"};
    libraries.insert(libraries.end(), alsoPreloaded.begin(), alsoPreloaded.end());
    std::vector<std::string> env = {preloading(libraries), "TARAVELLE_FAKE_VIDMODE_LOG=" + log};
    // An empty `lands` leaves the variable out altogether rather than setting it to nothing.
    if (!lands.empty())
        env.push_back("TARAVELLE_FAKE_VIDMODE_LANDS=" + lands);
    return env;
}
