// End to end: the real binary on a real Xvfb server, driven with real key
// events, its console output compared byte for byte.
#include <cmath>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "support/demo.h"
#include "support/driver.h"
#include "support/xserver.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
using AppTest = XvfbTest;

// Every answer reaches the ordinary window on Xvfb: No directly, Yes by the
// silent fall-back, since Xvfb cannot switch display modes.
struct AnswerCase {
    const char* name;
    const char* keys;
};

class AnswerTest : public AppTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, OpensTheWindowPrintsTheReportAndQuitsOnEscape)
{
    const DriverStrings driver = driverStrings(display());
    Demo demo(display());
    ASSERT_NE(demo.waitForQuestion(), 0u) << demo.process().err();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(demo.process().out(), "") << "nothing is printed before the answer";
    EXPECT_FALSE(demo.x().mappedWindowNamed(windowTitle)) << "no window before the answer";

    demo.answer(GetParam().keys);
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    demo.expectOrdinaryWindow(w);
    EXPECT_FALSE(demo.x().mappedWindowNamed(questionTitle)) << "the question box is gone";

    const std::string report = expectedReport(driver);
    EXPECT_EQ(demo.waitForOutput(report.size()), report);

    demo.expectQuitOnEscape(w);
    EXPECT_EQ(demo.process().out(), report + farewell);
    EXPECT_EQ(demo.process().err(), "") << "the fall-back is silent";
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest,
                         ::testing::Values(AnswerCase{"AltN", "alt+n"}, AnswerCase{"AltY", "alt+y"},
                                           AnswerCase{"Enter", "Return"},
                                           AnswerCase{"Escape", "Escape"},
                                           AnswerCase{"CloseBox", "close"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bad input -----------------------------------------------------------

struct BadDisplayCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

class BadDisplayTest : public ::testing::TestWithParam<BadDisplayCase> {};

TEST_P(BadDisplayTest, EndsWithTheToolkitsMessage)
{
    const BadDisplayCase& c = GetParam();
    std::vector<std::string> argv = {buildDir() + "/taravelle"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Process p(argv, c.env);
    const ProcessResult r = p.wait(20s);
    ASSERT_FALSE(r.timedOut) << "it must not hang";
    ASSERT_TRUE(r.exited) << "it must not crash; signal " << r.signal;
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(p.err().find("failed to open display"), std::string::npos) << p.err();
    EXPECT_EQ(p.out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, BadDisplayTest,
    ::testing::Values(BadDisplayCase{"NoDisplay", {}, {"DISPLAY"}},
                      BadDisplayCase{"EmptyDisplay", {}, {"DISPLAY="}},
                      BadDisplayCase{
                          "DisplayOptionNamesNoServer", {"-display", ":64999"}, {"DISPLAY"}},
                      BadDisplayCase{"DisplayVariableNamesNoServer", {}, {"DISPLAY=:64998"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- keys ----------------------------------------------------------------

struct Census {
    int black = 0, faces = 0, other = 0;
    int colours = 0; // distinct face colours seen
};

Census census(const Image& img)
{
    const Rgb faces[6] = {{0, 255, 255}, {0, 255, 0},   {255, 0, 0},
                          {0, 0, 255},   {255, 0, 255}, {255, 255, 0}};
    bool seen[6] = {};
    Census c;
    for (const Rgb& p : img.pixels) {
        if (p == Rgb{0, 0, 0}) {
            ++c.black;
            continue;
        }
        bool face = false;
        for (int i = 0; i < 6; ++i) {
            if (p == faces[i]) {
                seen[i] = face = true;
            }
        }
        face ? ++c.faces : ++c.other;
    }
    for (bool s : seen)
        c.colours += s;
    return c;
}

TEST_F(AppTest, KeyTwoSwitchesWireframeAndBack)
{
    Demo demo(display());
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    std::this_thread::sleep_for(300ms);

    const Census filled = census(demo.x().grab(w));
    EXPECT_EQ(filled.other, 0);
    EXPECT_GT(filled.faces, 350 * 350 / 6) << "filled faces cover the middle of the view";

    demo.type(w, "2");
    std::this_thread::sleep_for(300ms);
    const Census wire = census(demo.x().grab(w));
    EXPECT_EQ(wire.other, 0) << "outlines in the faces' own colours";
    EXPECT_GE(wire.colours, 3) << "outlines of several faces, far side included";
    EXPECT_GT(wire.faces, 100);
    EXPECT_LT(wire.faces, 350 * 350 / 20) << "the interior stays black";

    demo.type(w, "2");
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(census(demo.x().grab(w)).faces, 350 * 350 / 6) << "filled again";

    demo.expectQuitOnEscape(w);
    const std::string out = demo.process().out();
    EXPECT_TRUE(out.ends_with(farewell)) << out;
}

TEST_F(AppTest, KeyOneTurnsSmoothingOnWithoutHarm)
{
    Demo demo(display());
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    demo.type(w, "1");
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(demo.process().running());
    // Blending with the default function changes nothing in a filled frame
    // drawn on black: the faces keep their exact colours.
    const Census c = census(demo.x().grab(w));
    EXPECT_GT(c.faces, 350 * 350 / 6);
    demo.type(w, "1");
    demo.expectQuitOnEscape(w);
}

TEST_F(AppTest, ClosingTheWindowPrintsNoFarewell)
{
    const DriverStrings driver = driverStrings(display());
    Demo demo(display());
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    const std::string report = expectedReport(driver);
    demo.waitForOutput(report.size());
    demo.x().closeRequest(w);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "closing the window must end the program";
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(demo.process().out(), report) << "no farewell when the window is closed";
}

// ---- animation -----------------------------------------------------------

TEST_F(AppTest, CubeTurnsBetweenFrames)
{
    Demo demo(display());
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    std::this_thread::sleep_for(200ms);
    const Image first = demo.x().grab(w);
    std::this_thread::sleep_for(250ms);
    const Image second = demo.x().grab(w);
    EXPECT_FALSE(first.pixels == second.pixels) << "frames taken apart differ";
    demo.expectQuitOnEscape(w);
}

struct Frame {
    int ms;
    double angle[3];
};

std::vector<Frame> readFrames(const std::string& path)
{
    std::vector<Frame> frames;
    std::istringstream in(readFile(path));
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

// Runs the demo for `ms` with every frame slowed by `delayMs`, returning
// the frames it drew.
std::vector<Frame> runProbed(const std::string& display, int delayMs, int ms)
{
    const std::string dir = makeTempDir();
    const std::string log = dir + "/frames";
    std::vector<Frame> frames;
    {
        Demo demo(display, {},
                  {preloading(buildDir() + "/libframe_probe.so"), "TARAVELLE_PROBE_LOG=" + log,
                   "TARAVELLE_PROBE_DELAY_MS=" + std::to_string(delayMs)});
        demo.answer("alt+n");
        const Window w = demo.waitForWindow();
        EXPECT_NE(w, 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (w != 0)
            demo.expectQuitOnEscape(w);
        frames = readFrames(log);
    }
    removeTree(dir);
    return frames;
}

TEST_F(AppTest, TurningFollowsElapsedTimeNotFrameRate)
{
    const double rates[3] = {1.0 / 15.0, 1.0 / 15.0, 1.0 / 10.0}; // degrees per ms
    double meanInterval[2] = {};
    int run = 0;
    for (int delay : {0, 40}) {
        const std::vector<Frame> frames = runProbed(display(), delay, 1500);
        ASSERT_GT(frames.size(), 10u) << "delay " << delay;
        int checked = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            const int dt = frames[i].ms - frames[i - 1].ms;
            ASSERT_GE(dt, 0);
            for (int k = 0; k < 3; ++k) {
                const double before = frames[i - 1].angle[k], after = frames[i].angle[k];
                const double step = dt * rates[k];
                if (before + step >= 360.0 + 1e-3) {
                    EXPECT_EQ(after, 0.0) << "a turn past 360 restarts at exactly 0";
                } else if (before + step < 360.0 - 1e-3) {
                    EXPECT_NEAR(after - before, step, 1e-3)
                        << "frame " << i << " axis " << k << " dt " << dt << " ms";
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 20);
        meanInterval[run++] =
            double(frames.back().ms - frames.front().ms) / double(frames.size() - 1);
    }
    EXPECT_GT(meanInterval[1], meanInterval[0] * 1.5)
        << "the slowed run really drew fewer frames per second";
}

} // namespace
