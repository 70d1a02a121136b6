// gtest first: the X11 headers behind demo.h define macros it cannot take.
#include <gtest/gtest.h>

#include "demo.h"

#include <sstream>
#include <stdexcept>

using namespace std::chrono_literals;

Demo::Demo(const std::string& display, const std::vector<std::string>& args,
           const std::vector<std::string>& env, const std::vector<std::string>& launcher,
           const std::string& program)
    : x_(display)
{
    std::vector<std::string> argv = launcher;
    argv.push_back(program.empty() ? buildDir() + "/taravelle" : program);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = {"DISPLAY=" + display};
    environment.insert(environment.end(), env.begin(), env.end());
    process_ = std::make_unique<Process>(argv, environment);
}

Window Demo::waitForQuestion()
{
    return x_.waitForWindow(questionTitle, 20s);
}

void Demo::answer(const std::string& keys)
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
        const int column = keys == "click:yes" ? 3 : 1;
        x_.click(x + width * column / 4, y + height - 15);
    } else {
        type(box, keys);
    }
}

std::vector<Window> ordinaryWindowsNamed(XConnection& x, const std::string& title)
{
    std::vector<Window> found;
    for (Window w : x.windowsNamed(title)) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(x.get(), w, &attrs) && !attrs.override_redirect)
            found.push_back(w);
    }
    return found;
}

Window Demo::waitForWindow()
{
    Window found = 0;
    waitUntil(20s, [&] {
        for (Window w : ordinaryWindowsNamed(x_, windowTitle)) {
            XWindowAttributes attrs;
            if (XGetWindowAttributes(x_.get(), w, &attrs) && attrs.map_state == IsViewable) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

void Demo::type(Window w, const std::string& keys)
{
    EXPECT_TRUE(x_.focus(w)) << "the window never held the focus";
    x_.key(keys);
}

std::string Demo::waitForOutput(size_t length)
{
    std::string out;
    waitUntil(20s, [&] {
        out = process_->out();
        return out.size() >= length || !process_->running();
    });
    return process_->out();
}

void Demo::expectOrdinaryWindow(Window w)
{
    int x, y, width, height;
    x_.geometry(w, &x, &y, &width, &height);
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 350);
    // The position is the frame's, where a window manager put one around it.
    x_.geometry(x_.frameOf(w), &x, &y, &width, &height);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
}

void Demo::expectQuitOnEscape(Window w)
{
    EXPECT_TRUE(x_.focus(w)) << "the window never held the focus";
    expectQuitOnEscape();
}

void Demo::expectQuitOnEscape()
{
    x_.key("Escape");
    const ProcessResult r = process_->wait(20s);
    ASSERT_FALSE(r.timedOut) << "Escape must end the program";
    ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << process_->err();
    EXPECT_EQ(r.exitCode, 1);
}

std::vector<Frame> readFrames(const std::string& probeLog)
{
    std::vector<Frame> frames;
    std::istringstream in(readFile(probeLog));
    std::string a, b, c;
    Frame f;
    while (in >> f.ms >> a >> b >> c) {
        f.angle[0] = std::strtod(a.c_str(), nullptr);
        f.angle[1] = std::strtod(b.c_str(), nullptr);
        f.angle[2] = std::strtod(c.c_str(), nullptr);
        frames.push_back(f);
    }
    return frames;
}

std::vector<std::string> scriptedModeSwitches(const std::string& log, const std::string& lands)
{
    std::vector<std::string> env = {preloading(buildDir() + "/libfake_vidmode.so"),
                                    "TARAVELLE_FAKE_VIDMODE_LOG=" + log};
    if (!lands.empty())
        env.push_back("TARAVELLE_FAKE_VIDMODE_LANDS=" + lands);
    return env;
}
