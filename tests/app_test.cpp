// End to end: the real binary on a real Xvfb server, driven with real key
// events, its console output compared byte for byte. The main cases run
// twice: on the bare server, and under a reparenting window manager as on
// users' desktops.
#include <climits>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "support/answer_cases.h"
#include "support/colours.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/frame_log.h"
#include "support/window_identity.h"
#include "support/window_manager.h"
#include "support/window_properties.h"
#include "support/xserver.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
enum class Desktop { bare, openbox, kwin };

std::string desktopName(Desktop d)
{
    return d == Desktop::bare ? "Bare" : d == Desktop::openbox ? "Openbox" : "KWin";
}

// An Xvfb server of the test's own, with or without a window manager.
class DesktopTest : public XvfbTest {
  protected:
    void startDesktop(Desktop desktop)
    {
        XvfbTest::SetUp();
        if (HasFatalFailure() || desktop == Desktop::bare)
            return;
        std::string why;
        wm_ = desktop == Desktop::openbox ? WindowManager::startOpenbox(display(), &why)
                                          : WindowManager::startKWin(display(), &why);
        ASSERT_TRUE(wm_) << why;
    }
    void TearDown() override
    {
        wm_.reset();
    }
    bool managed() const
    {
        return wm_ != nullptr;
    }

    // Closes the demo's window as a user would: the frame's close button
    // under the window manager, its close request without one.
    void closeWindow(Demo& demo, Window w)
    {
        if (!managed()) {
            demo.x().closeRequest(w);
            return;
        }
        // Openbox's default layout ends the title bar with the close button:
        // its middle is half a title bar's height in from the right end.
        int fx, fy, fw, fh, cx, cy, cw, ch;
        demo.x().geometry(demo.x().frameOf(w), &fx, &fy, &fw, &fh);
        demo.x().geometry(w, &cx, &cy, &cw, &ch);
        const int title = cy - fy;
        ASSERT_GT(title, 8) << "a title bar above the window";
        demo.x().click(fx + fw - title / 2 - 2, fy + title / 2);
    }

    std::unique_ptr<WindowManager> wm_;
};

class AppTest : public DesktopTest, public ::testing::WithParamInterface<Desktop> {
  protected:
    void SetUp() override
    {
        startDesktop(GetParam());
    }
};

class BareAppTest : public DesktopTest {
  protected:
    void SetUp() override
    {
        startDesktop(Desktop::bare);
    }
};

// Each answer on Xvfb, with the mode switch played by a stand-in for
// XF86VidMode (the real switch is tested on the Xorg dummy server:
// gamemode_test): Yes switches to 640x480 and shows no window, No opens the
// ordinary window and never asks for a switch.
class AnswerTest : public DesktopTest,
                   public ::testing::WithParamInterface<std::tuple<AnswerCase, Desktop>> {
  protected:
    void SetUp() override
    {
        startDesktop(std::get<1>(GetParam()));
    }
};

TEST_P(AnswerTest, GivesFullScreenOrTheWindowPrintsTheReportAndQuitsOnEscape)
{
    const AnswerCase& c = std::get<0>(GetParam());
    const DriverStrings driver = driverStrings(display());
    const TempDir temp;
    const std::string switches = temp.path() + "/switches";
    Demo demo(display(), {}, scriptedModeSwitches(switches));
    ASSERT_NE(demo.waitForQuestion(), 0u) << demo.process().err();
    // The program waits for the answer: nothing before it.
    EXPECT_EQ(demo.process().out(), "") << "nothing is printed before the answer";
    EXPECT_FALSE(demo.x().mappedWindowNamed(windowTitle)) << "no window before the answer";

    demo.answer(c.keys);
    const std::string report = expectedReport(driver);
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    EXPECT_TRUE(waitUntil(20s, [&] { return !demo.x().mappedWindowNamed(questionTitle); }))
        << "the question box is gone";
    if (c.yes) {
        EXPECT_EQ(readFile(switches), "640x480\n") << "Yes switches the mode";
        EXPECT_TRUE(ordinaryWindowsNamed(demo.x(), windowTitle).empty()) << "no ordinary window";
        demo.expectQuitOnEscape(); // the game-mode window has the keyboard
        EXPECT_EQ(readFile(switches), "640x480\n1024x768\n") << "Escape puts the mode back";
    } else {
        const Window w = demo.waitForWindow();
        ASSERT_NE(w, 0u) << demo.process().err();
        demo.expectOrdinaryWindow(w);
        demo.expectQuitOnEscape(w);
        EXPECT_EQ(readFile(switches), "") << "No never switches";
    }
    EXPECT_EQ(demo.process().out(), report + farewell);
    EXPECT_EQ(demo.process().err(), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest,
                         ::testing::Combine(::testing::ValuesIn(answerCases),
                                            ::testing::Values(Desktop::bare, Desktop::openbox)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    desktopName(std::get<1>(info.param));
                         });

TEST_P(AppTest, WindowHasItsTitle)
{
    Demo demo(display(), {"--window"});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    EXPECT_EQ(demo.x().windowsNamed(windowTitle), std::vector<Window>{w}) << "one window, named";
    if (managed()) {
        EXPECT_NE(demo.x().frameOf(w), w) << "the window manager framed it";
    }
    demo.expectOrdinaryWindow(w);
    demo.expectQuitOnEscape(w);
}

// What the task list and Alt+Tab read: the desktop entry's class, the
// process, the machine and the icon.
TEST_P(AppTest, WindowNamesItselfAsTheDesktopEntry)
{
    Demo demo(display(), {"--window"});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    expectDemoIdentity(demo.x().get(), w, demo.process().pid());
    demo.expectQuitOnEscape(w);
}

// Two copies on one display, each with its window of the same title: a
// run takes the window its own process names, never the other copy's.
TEST_F(BareAppTest, EachCopyFindsItsOwnWindow)
{
    Demo first(display(), {"--window"});
    const Window firstWindow = first.waitForWindow();
    ASSERT_NE(firstWindow, 0u) << first.process().err();
    Demo second(display(), {"--window"});
    const Window secondWindow = second.waitForWindow();
    ASSERT_NE(secondWindow, 0u) << second.process().err();
    EXPECT_NE(secondWindow, firstWindow) << "the first copy's window";
    second.expectQuitOnEscape(secondWindow);
    first.expectQuitOnEscape(firstWindow);
}

// A window manager reads the class, the machine and the icon as it takes a
// window on (openbox gives a window without an icon one of its own): they
// are on the window before its first map. The test stands in for the window
// manager: it takes the map request and reads the window then.
TEST_F(BareAppTest, WindowIsNamedBeforeItIsFirstMapped)
{
    XConnection manager(display());
    Display* wm = manager.get();
    XSelectInput(wm, DefaultRootWindow(wm), SubstructureRedirectMask);
    XSync(wm, False);
    Demo demo(display(), {"--window"});
    Window asked = None;
    std::vector<std::string> windowClass, machine;
    std::vector<unsigned long> icon;
    ASSERT_TRUE(waitUntil(20s,
                          [&] {
                              while (asked == None && XPending(wm) > 0) {
                                  XEvent event;
                                  XNextEvent(wm, &event);
                                  if (event.type != MapRequest)
                                      continue;
                                  asked = event.xmaprequest.window;
                                  windowClass = stringsOf(wm, asked, "WM_CLASS");
                                  machine = stringsOf(wm, asked, "WM_CLIENT_MACHINE");
                                  icon = cardinalsOf(wm, asked, "_NET_WM_ICON");
                              }
                              return asked != None;
                          }))
        << "the window is never mapped: " << demo.process().err();
    // Stand aside: the window is mapped as asked, and the display is left
    // without a window manager.
    XSelectInput(wm, DefaultRootWindow(wm), NoEventMask);
    XMapWindow(wm, asked);
    XSync(wm, False);

    EXPECT_EQ(windowClass, (std::vector<std::string>{"taravelle", desktopEntryWindowClass()}));
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(machine, std::vector<std::string>{host});
    std::vector<unsigned long> sizes;
    for (size_t at = 0; at + 2 <= icon.size(); at += 2 + icon[at] * icon[at + 1])
        sizes.push_back(icon[at]);
    EXPECT_EQ(sizes, std::vector<unsigned long>(std::begin(iconSizes), std::end(iconSizes)));

    const Window w = demo.waitForWindow();
    ASSERT_EQ(w, asked) << demo.process().err();
    expectDemoIdentity(demo.x().get(), w, demo.process().pid());
    demo.expectQuitOnEscape(w);
}

// ---- frames --------------------------------------------------------------

// Waits until the frames drawn in `w` pass `test`; the last one seen.
template <typename F> Image frameWhere(Demo& demo, Window w, F test)
{
    Image img;
    EXPECT_TRUE(waitUntil(20s,
                          [&] {
                              img = demo.x().grab(w);
                              return test(census(img));
                          }))
        << "frame seen: " << census(img).faces << " face pixels, " << census(img).other
        << " others";
    return img;
}

// Keys 1 and 2 are judged on exact frames of the real program in
// scene_test (x11_frame_test.cpp).

// Closing the window ends the program as the toolkit does: status 0 and no
// farewell, with nothing left running.
TEST_P(AppTest, ClosingTheWindowEndsWithStatusZeroAndNoFarewell)
{
    const std::string report = expectedReport(driverStrings(display()));
    Demo demo(display(), {"--window"});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    closeWindow(demo, w);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "closing the window must end the program";
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(demo.process().out(), report) << "no farewell when the window is closed";
    const pid_t group = demo.process().pid();
    EXPECT_TRUE(waitUntil(5s, [&] { return kill(-group, 0) != 0; })) << "nothing left running";
}

// ---- animation -----------------------------------------------------------

TEST_P(AppTest, CubeTurnsBetweenFrames)
{
    Demo demo(display(), {"--window"});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    const Image first =
        frameWhere(demo, w, [](const Census& c) { return c.faces > 350 * 350 / 6; });
    Image later;
    EXPECT_TRUE(waitUntil(20s, [&] {
        later = demo.x().grab(w);
        return !(later.pixels == first.pixels);
    })) << "frames taken apart differ";
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(Desktops, AppTest, ::testing::Values(Desktop::bare, Desktop::openbox),
                         [](const auto& info) { return desktopName(info.param); });

// A corner from -geometry under a window manager: counted from the right
// or the bottom, it is the frame's corner, as with other X programs. KWin
// places a window mapped again before it has let it go a title bar too high.
struct CornerCase {
    const char* name;
    const char* geometry;
    int left, top, right, bottom; // the frame's distances from the screen's edges, -1: any
};

class CornerTest : public DesktopTest,
                   public ::testing::WithParamInterface<std::tuple<CornerCase, Desktop>> {
  protected:
    void SetUp() override
    {
        startDesktop(std::get<1>(GetParam()));
    }
};

TEST_P(CornerTest, TheFrameFitsTheCorner)
{
    const CornerCase& c = std::get<0>(GetParam());
    Demo demo(display(), {"--window", "-geometry", c.geometry});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    Display* dpy = demo.x().get();
    const int screenWidth = DisplayWidth(dpy, DefaultScreen(dpy));
    const int screenHeight = DisplayHeight(dpy, DefaultScreen(dpy));
    int x = 0, y = 0, width = 0, height = 0, clientWidth = 0, clientHeight = 0;
    const auto fits = [&] {
        int cx, cy;
        demo.x().geometry(w, &cx, &cy, &clientWidth, &clientHeight);
        demo.x().geometry(demo.x().frameOf(w), &x, &y, &width, &height);
        return height > clientHeight && // framed, a title bar above
               (c.left < 0 || x == c.left) && (c.top < 0 || y == c.top) &&
               (c.right < 0 || screenWidth - x - width == c.right) &&
               (c.bottom < 0 || screenHeight - y - height == c.bottom);
    };
    EXPECT_TRUE(waitUntil(10s, fits))
        << "frame " << width << "x" << height << "+" << x << "+" << y << " around " << clientWidth
        << "x" << clientHeight << " on " << screenWidth << "x" << screenHeight;
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, CornerTest,
    ::testing::Combine(::testing::Values(CornerCase{"BottomRight", "-0-0", -1, -1, 0, 0},
                                         CornerCase{"BottomLeft", "+20-30", 20, -1, -1, 30},
                                         CornerCase{"TopRight", "-0+0", -1, 0, 0, -1},
                                         CornerCase{"TopRightInside", "-10+10", -1, 10, 10, -1},
                                         CornerCase{"TopLeft", "+10+10", 10, 10, -1, -1}),
                       ::testing::Values(Desktop::openbox, Desktop::kwin)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + desktopName(std::get<1>(info.param));
    });

// Runs the demo until it has drawn `ms` of toolkit time with every frame
// slowed by `delayMs`, returning the frames it drew.
std::vector<Frame> runProbed(const std::string& display, int delayMs, int ms)
{
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string log = dir + "/frames";
    std::vector<Frame> frames;
    {
        Demo demo(display, {"--window"},
                  {preloading({"libframe_probe.so"}), "TARAVELLE_PROBE_LOG=" + log,
                   "TARAVELLE_PROBE_DELAY_MS=" + std::to_string(delayMs)});
        const Window w = demo.waitForWindow();
        EXPECT_NE(w, 0u);
        EXPECT_TRUE(waitUntil(60s,
                              [&] {
                                  const std::vector<Frame> f = readFrames(log);
                                  return f.size() > 1 && f.back().ms - f.front().ms >= ms;
                              }))
            << "the demo did not draw for " << ms << " ms";
        if (w != 0)
            demo.expectQuitOnEscape(w);
        frames = readFrames(log);
    }
    return frames;
}

// Preloads go in one LD_PRELOAD, in the order given and ahead of the
// inherited ones; two LD_PRELOAD values, of which one would be lost, are
// refused.
TEST(PreloadTest, AllLibrariesGoInOneValue)
{
    const char* inherited = std::getenv("LD_PRELOAD");
    const std::string dir = buildDir();
    const std::string value = preloading({"libfake_vidmode.so", "", "libframe_probe.so"});
    EXPECT_EQ(value,
              "LD_PRELOAD=" + dir + "/libfake_vidmode.so:" + dir + "/libframe_probe.so" +
                  (inherited != nullptr && *inherited != '\0' ? ":" + std::string(inherited) : ""));
    Process shell({"/bin/sh", "-c", "printf %s \"$LD_PRELOAD\""}, {value});
    ASSERT_TRUE(shell.wait(20s).exited);
    EXPECT_EQ("LD_PRELOAD=" + shell.out(), value);
    EXPECT_THROW(Process({"/bin/true"},
                         {preloading({"libframe_probe.so"}), preloading({"libfake_vidmode.so"})}),
                 std::invalid_argument);
}

// The frame probe's files are whole however the demo ends: its counter
// holds as many swaps as its log holds frames, with the number of frames
// fixed where the probe holds a swap for ever (and a signal ends the demo).
struct ProbeEnding {
    const char* name;
    bool fullScreen; // on the stand-in for XF86VidMode, whose handler waits
    int heldAtSwap;  // 0: Escape ends the demo once a few frames are drawn
};

class ProbeEndingTest : public DesktopTest, public ::testing::WithParamInterface<ProbeEnding> {
  protected:
    void SetUp() override
    {
        startDesktop(Desktop::bare);
    }
};

TEST_P(ProbeEndingTest, CounterHoldsEverySwapOnceTheDemoHasEnded)
{
    const ProbeEnding& c = GetParam();
    const TempDir temp;
    const std::string log = temp.path() + "/frames", counter = temp.path() + "/swaps";
    std::vector<std::string> env = {"TARAVELLE_PROBE_LOG=" + log,
                                    "TARAVELLE_PROBE_COUNTER=" + counter};
    if (c.heldAtSwap > 0)
        env.push_back("TARAVELLE_PROBE_HANG=" + std::to_string(c.heldAtSwap));
    const std::vector<std::string> probe =
        c.fullScreen ? scriptedModeSwitches(temp.path() + "/switches", "", {"libframe_probe.so"})
                     : std::vector<std::string>{preloading({"libframe_probe.so"})};
    env.insert(env.end(), probe.begin(), probe.end());
    Demo demo(display(), {c.fullScreen ? "--fullscreen" : "--window"}, env);
    const size_t drawn = c.heldAtSwap > 0 ? static_cast<size_t>(c.heldAtSwap) : 3;
    ASSERT_TRUE(waitUntil(20s, [&] { return readFrames(log).size() >= drawn; }))
        << demo.process().err();
    if (c.heldAtSwap > 0) {
        demo.process().kill(SIGTERM);
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_TRUE(r.signaled) << "exited " << r.exitCode;
        EXPECT_EQ(r.signal, SIGTERM);
    } else if (c.fullScreen) {
        demo.expectQuitOnEscape();
    } else {
        demo.expectQuitOnEscape(demo.waitForWindow());
    }
    const size_t frames = readFrames(log).size();
    if (c.heldAtSwap > 0) {
        EXPECT_EQ(frames, drawn);
    }
    std::istringstream in(readFile(counter));
    long long swaps = 0;
    in >> swaps;
    EXPECT_EQ(swaps, static_cast<long long>(frames));
}

INSTANTIATE_TEST_SUITE_P(Endings, ProbeEndingTest,
                         ::testing::Values(ProbeEnding{"EscapeInTheWindow", false, 0},
                                           ProbeEnding{"EscapeInFullScreen", true, 0},
                                           ProbeEnding{"SignalAtTheSeventhFrame", false, 7},
                                           ProbeEnding{"CaughtSignalAtTheSeventhFrame", true, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BareAppTest, TurningFollowsElapsedTimeNotFrameRate)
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
