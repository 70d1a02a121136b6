// Full screen for real: the demo on an Xorg server with the dummy video
// driver, which can switch to 640x480 at 16 bits per pixel. The signals
// and the ways of starting also run on Xvfb with the switch played by a
// stand-in, without root.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/xf86vmode.h>

#include "support/answer_cases.h"
#include "support/colours.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/grabber.h"
#include "support/proc.h"
#include "support/window_identity.h"
#include "support/window_manager.h"
#include "support/xorg_test.h"
#include "support/xserver.h"
#include "support/xvfb_test.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// The server a full-screen case runs on: Xorg with the dummy driver, whose
// switches are real (root), or Xvfb with a preloaded stand-in for
// XF86VidMode (support/fake_vidmode.cpp) that plays the switch. What the
// program asks of the display and does then are real on both; on Xvfb
// only the screen keeps its size, and the switches asked for are read from
// the stand-in's log.
enum class Server { xorg, xvfb };

std::string serverName(Server s)
{
    return s == Server::xorg ? "Xorg" : "Xvfb";
}

void PrintTo(Server s, std::ostream* out)
{
    *out << serverName(s);
}

class FullScreenTest : public ::testing::Test {
  protected:
    void start(Server kind)
    {
        kind_ = kind;
        if (kind == Server::xorg)
            startXorgDummyForTest(&server_);
        else
            startXvfbForTest(&server_);
    }
    const std::string& display() const
    {
        return server_->display();
    }

    // What the demo's environment needs for full screen on this server: on
    // Xvfb the stand-in, a switch to 640x480 landing on `lands` when given.
    std::vector<std::string> fullScreenEnvironment(const std::string& lands = "") const
    {
        if (kind_ == Server::xorg)
            return {};
        return scriptedModeSwitches(log_, lands);
    }
    // The switches asked for on Xvfb, one "WIDTHxHEIGHT" line each.
    std::string switches() const
    {
        return readFile(log_);
    }
    // What the display shows: on Xorg its mode ("1024x768"), on Xvfb the
    // switches asked for so far.
    std::string shown(Demo& demo) const
    {
        if (kind_ == Server::xvfb)
            return switches();
        int w = 0, h = 0;
        currentMode(demo.x(), &w, &h);
        return std::to_string(w) + "x" + std::to_string(h);
    }
    // Whether the display switches to 640x480 within 20 s.
    bool waitForFullScreen(Demo& demo) const
    {
        const std::string fullScreen = kind_ == Server::xorg ? "640x480" : "640x480\n";
        return waitUntil(20s, [&] { return shown(demo) == fullScreen; });
    }
    // Whether the desktop's 1024x768 is back now, after full screen.
    bool desktopModeBack(Demo& demo) const
    {
        return shown(demo) == (kind_ == Server::xorg ? "1024x768" : "640x480\n1024x768\n");
    }

    // The display's current video mode, as the toolkit switches it.
    static void currentMode(XConnection& x, int* width, int* height)
    {
        int dotclock = 0;
        XF86VidModeModeLine line = {};
        XF86VidModeGetModeLine(x.get(), DefaultScreen(x.get()), &dotclock, &line);
        if (line.privsize > 0)
            XFree(line.c_private);
        *width = line.hdisplay;
        *height = line.vdisplay;
    }

    static bool waitForMode(XConnection& x, int width, int height,
                            std::chrono::milliseconds limit = 20s)
    {
        return waitUntil(limit, [&] {
            int w = 0, h = 0;
            currentMode(x, &w, &h);
            return w == width && h == height;
        });
    }

    // Switches the display to `width` x `height`, as a desktop's settings do.
    static bool switchTo(XConnection& x, int width, int height)
    {
        int count = 0;
        XF86VidModeModeInfo** modes = nullptr;
        if (!XF86VidModeGetAllModeLines(x.get(), DefaultScreen(x.get()), &count, &modes))
            return false;
        bool asked = false;
        for (int i = 0; i < count && !asked; ++i) {
            if (modes[i]->hdisplay == width && modes[i]->vdisplay == height)
                asked = XF86VidModeSwitchToMode(x.get(), DefaultScreen(x.get()), modes[i]);
        }
        XFree(modes);
        XSync(x.get(), False);
        return asked && waitForMode(x, width, height, 5s);
    }

    // The window owning the display's full-screen claim, None when unclaimed.
    static Window fullScreenClaim(XConnection& x)
    {
        return XGetSelectionOwner(x.get(),
                                  XInternAtom(x.get(), "_TARAVELLE_FULL_SCREEN_S0", False));
    }

    // The children of the root but the claim's owner (a window never mapped).
    static std::vector<Window> topWindowsButTheClaim(XConnection& x)
    {
        std::vector<Window> windows = x.children(DefaultRootWindow(x.get()));
        std::erase(windows, fullScreenClaim(x));
        return windows;
    }

    Server kind_ = Server::xorg;
    std::unique_ptr<XServer> server_;
    const TempDir temp_;
    const std::string log_ = temp_.path() + "/switches";
};

// The cases that watch a real mode change: Xorg alone.
class GameModeTest : public FullScreenTest {
  protected:
    void SetUp() override
    {
        start(Server::xorg);
    }
};

// The cases that run on both servers, each `Case` once on each.
template <typename Case>
class OnBothServersTest : public FullScreenTest,
                          public ::testing::WithParamInterface<std::tuple<Server, Case>> {
  protected:
    void SetUp() override
    {
        start(std::get<0>(this->GetParam()));
    }
    static const Case& param()
    {
        return std::get<1>(OnBothServersTest::GetParam());
    }
};

const auto bothServers = ::testing::Values(Server::xorg, Server::xvfb);

TEST_F(GameModeTest, YesSwitchesTo640x480AndEscapeRestoresTheModeBeforeTheFarewell)
{
    const std::string report = expectedReport(driverStrings(server_->display()));
    Demo demo(server_->display());
    int w = 0, h = 0;
    currentMode(demo.x(), &w, &h);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);

    demo.answer("alt+y");
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    EXPECT_TRUE(ordinaryWindowsNamed(demo.x(), windowTitle).empty())
        << "no ordinary window in game mode";
    EXPECT_TRUE(demo.process().running());

    // Keys reach the game-mode window, which has the keyboard.
    demo.x().key("2");
    demo.x().key("2");
    demo.x().key("Escape");
    const std::string all = report + farewell;
    bool restoredFirst = false;
    ASSERT_TRUE(waitUntil(20s,
                          [&] {
                              if (demo.process().out().size() < all.size())
                                  return false;
                              currentMode(demo.x(), &w, &h);
                              restoredFirst = w == 1024 && h == 768;
                              return true;
                          }))
        << "no farewell; stdout: " << demo.process().out();
    EXPECT_TRUE(restoredFirst) << "the mode is restored before the farewell: " << w << "x" << h;
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(demo.process().out(), all);
}

// On a display that can switch, Yes and No are told apart: each answer
// either switches the mode or opens the window.
class GameModeAnswerTest : public GameModeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(GameModeAnswerTest, GivesFullScreenOrTheWindow)
{
    const AnswerCase& c = GetParam();
    const std::string report = expectedReport(driverStrings(server_->display()));
    Demo demo(server_->display());
    demo.answer(c.keys);
    EXPECT_EQ(demo.waitForOutput(report.size()), report) << demo.process().err();
    int w = 0, h = 0;
    currentMode(demo.x(), &w, &h);
    if (c.yes) {
        EXPECT_TRUE(waitForMode(demo.x(), 640, 480));
        EXPECT_TRUE(ordinaryWindowsNamed(demo.x(), windowTitle).empty()) << "no ordinary window";
        demo.expectQuitOnEscape();
        EXPECT_TRUE(waitForMode(demo.x(), 1024, 768)) << "Escape restores the mode";
    } else {
        // The window exists and the report is out: the mode would have
        // switched by now.
        EXPECT_EQ(w, 1024) << "No keeps the mode";
        EXPECT_EQ(h, 768);
        const Window win = demo.waitForWindow();
        ASSERT_NE(win, 0u) << demo.process().err();
        demo.expectOrdinaryWindow(win);
        demo.expectQuitOnEscape(win);
    }
    EXPECT_EQ(demo.process().out(), report + farewell);
}

INSTANTIATE_TEST_SUITE_P(Answers, GameModeAnswerTest, ::testing::ValuesIn(answerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameModeTest, GameModeWindowFitsTheModeAndCentresTheCube)
{
    Demo demo(server_->display());
    demo.answer("Return");
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480));
    demo.waitForOutput(expectedReport(driverStrings(server_->display())).size());
    ASSERT_TRUE(demo.process().running()) << demo.process().err();
    // The toolkit's full-screen window covers the visible 640x480 area
    // exactly, and the cube turns about its centre. Besides it there is
    // only the claim on the display's full screen, held while it lasts.
    ASSERT_NE(fullScreenClaim(demo.x()), static_cast<Window>(None));
    const std::vector<Window> windows = topWindowsButTheClaim(demo.x());
    ASSERT_EQ(windows.size(), 1u) << "the game-mode window is the only window";
    const Window full = windows[0];
    int x, y, width, height;
    EXPECT_TRUE(waitUntil(20s,
                          [&] {
                              demo.x().geometry(full, &x, &y, &width, &height);
                              return width == 640 && height == 480;
                          }))
        << width << "x" << height;
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    Image img;
    EXPECT_TRUE(waitUntil(20s, [&] {
        img = demo.x().grab(full);
        return colourCounts(img).size() > 1;
    })) << "a frame is drawn";
    const auto [minX, minY, maxX, maxY] = boxAroundDrawn(img, black);
    ASSERT_GE(maxX, 0) << "the cube is drawn";
    // A cube of edge 2 at distance 6 spans at most about 2 x 1.73 units,
    // whatever its angles: its outline centre stays near the view centre.
    EXPECT_NEAR((minX + maxX) / 2.0, 320.0, 40.0);
    EXPECT_NEAR((minY + maxY) / 2.0, 240.0, 40.0);
    EXPECT_LT(maxY - minY, 480 - 40) << "the cube fits in the view";
    demo.expectQuitOnEscape();
}
// The full-screen window tells tools and compositor rules what it is, as
// the ordinary window does: title, class, process, machine and icon.
TEST_F(GameModeTest, GameModeWindowNamesItselfAsTheProgram)
{
    Demo demo(server_->display(), {"--fullscreen"});
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    demo.waitForOutput(expectedReport(driverStrings(server_->display())).size());
    const std::vector<Window> windows = topWindowsButTheClaim(demo.x());
    ASSERT_EQ(windows.size(), 1u) << "the game-mode window is the only window";
    expectDemoIdentity(demo.x().get(), windows[0], demo.process().pid());
    EXPECT_EQ(stringsOf(demo.x().get(), windows[0], "WM_NAME"),
              std::vector<std::string>{windowTitle});
    demo.expectQuitOnEscape();
}

// The virtual terminal that is showing, as "ttyN", or "" where there are none.
std::string activeTerminal()
{
    std::string active = readFile("/sys/class/tty/tty0/active");
    while (!active.empty() && active.back() == '\n')
        active.pop_back();
    return active;
}

TEST(GameModeServerTest, TakesNoVirtualTerminal)
{
    const std::string before = activeTerminal();
    std::unique_ptr<XServer> server;
    startXorgDummyForTest(&server);
    if (!server)
        return;
    const std::string log = readFile(server->log());
    const size_t at = log.find("using VT number ");
    EXPECT_EQ(activeTerminal(), before) << "the server switched terminals";
    if (!before.empty() && at != std::string::npos) {
        const std::string number = log.substr(at + 16, log.find('\n', at) - at - 16);
        EXPECT_EQ("tty" + number, before) << "it shares the terminal showing, never a new one";
    }
    EXPECT_EQ(log.find("VT_ACTIVATE"), std::string::npos) << log;
    server->stop();
    EXPECT_EQ(activeTerminal(), before);
}

// ---- signals in game mode ------------------------------------------------

// Whether the demo has printed its key legend, within 20 s: it is in its loop.
bool hasTouches(Demo& demo)
{
    return waitUntil(20s,
                     [&] { return demo.process().out().find("Touches") != std::string::npos; });
}

// Once the demo is in its loop, sends it `sig`: it must die of that signal,
// without the farewell.
void expectToDieOf(Demo& demo, int sig)
{
    ASSERT_TRUE(hasTouches(demo));
    demo.process().kill(sig);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "the signal must end the program";
    ASSERT_TRUE(r.signaled) << "exited " << r.exitCode << " instead of dying of the signal";
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(demo.process().out().find("Auteur"), std::string::npos) << "no farewell";
}

using FullScreenSignalTest = OnBothServersTest<int>;

TEST_P(FullScreenSignalTest, RestoresTheModeAndDiesOfTheSignal)
{
    Demo demo(display(), {"--fullscreen"}, fullScreenEnvironment());
    ASSERT_TRUE(waitForFullScreen(demo)) << shown(demo) << "\n" << demo.process().err();
    expectToDieOf(demo, param());
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(desktopModeBack(demo)) << "the mode is put back first: " << shown(demo);
}

INSTANTIATE_TEST_SUITE_P(Signals, FullScreenSignalTest,
                         ::testing::Combine(bothServers,
                                            ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         [](const auto& info) {
                             return serverName(std::get<0>(info.param)) + "_" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

// ---- other programs' grabs ------------------------------------------------

template <typename Case> class HeldInputTest : public OnBothServersTest<Case> {
  protected:
    // Whether the display shows 640x480 now (on Xvfb: the one switch asked
    // for so far), read through `x`.
    bool switchedNow(XConnection& x) const
    {
        if (this->kind_ == Server::xvfb)
            return this->switches() == "640x480\n";
        int w = 0, h = 0;
        FullScreenTest::currentMode(x, &w, &h);
        return w == 640 && h == 480;
    }
    // Full screen settled: the report out, nothing on standard error, and
    // the keyboard ours: Escape puts the mode back.
    void expectFullScreenThatHears(Demo& demo)
    {
        ASSERT_TRUE(hasTouches(demo)) << demo.process().err();
        EXPECT_TRUE(switchedNow(demo.x())) << this->shown(demo);
        EXPECT_EQ(ordinaryWindowsNamed(demo.x(), windowTitle), std::vector<Window>{});
        EXPECT_EQ(demo.process().err(), "");
        demo.expectQuitOnEscape();
        EXPECT_TRUE(this->desktopModeBack(demo)) << this->shown(demo);
    }
    // The window settled instead, with its one line, the desktop's mode
    // showing: never switched, or put back (`switched`, seen on Xvfb).
    void expectWindowSayingHeld(Demo& demo, Window w, Device d, bool switched)
    {
        ASSERT_NE(w, 0u) << "the window instead of full screen held up; " << demo.process().err();
        if (this->kind_ == Server::xvfb)
            EXPECT_EQ(this->switches(), switched ? "640x480\n1024x768\n" : "");
        else
            EXPECT_EQ(this->shown(demo), "1024x768");
        EXPECT_EQ(demo.process().err(), heldLine(d));
        demo.expectQuitOnEscape(w);
    }
};

// Held when full screen is asked for, and let go after a while: waited for
// up to 2 s from the program's first look. `releaseMs` counts from the
// program's start, which comes a little before its first look: let go at
// 1.5 s it is seen; held to 3.5 s it is not. At 2 s either holds, but the
// state it settles in is one of the two.
struct HeldCase {
    Device device;
    int releaseMs;
    enum { fullScreen, window, either } expected;
};

using HeldInputBoundTest = HeldInputTest<HeldCase>;

TEST_P(HeldInputBoundTest, FullScreenOrTheWindowWithItsLine)
{
    const HeldCase& c = param();
    Grabber other(display(), c.device);
    ASSERT_TRUE(other.grab());
    const auto started = std::chrono::steady_clock::now();
    Demo demo(display(), {"--fullscreen"}, fullScreenEnvironment());
    // The other program's grab lasts this long, whatever the demo does.
    std::this_thread::sleep_until(started + std::chrono::milliseconds(c.releaseMs));
    other.release();
    // Settled once the report is out: full screen, or the window.
    ASSERT_TRUE(hasTouches(demo)) << demo.process().err();
    const bool fullScreen = switchedNow(demo.x());
    if (c.expected == HeldCase::fullScreen || (c.expected == HeldCase::either && fullScreen))
        expectFullScreenThatHears(demo);
    else
        expectWindowSayingHeld(demo, demo.waitForWindow(), c.device, false);
}

INSTANTIATE_TEST_SUITE_P(
    Grabs, HeldInputBoundTest,
    ::testing::Combine(bothServers,
                       ::testing::Values(HeldCase{Device::pointer, 1500, HeldCase::fullScreen},
                                         HeldCase{Device::pointer, 2000, HeldCase::either},
                                         HeldCase{Device::pointer, 3500, HeldCase::window},
                                         HeldCase{Device::keyboard, 1500, HeldCase::fullScreen},
                                         HeldCase{Device::keyboard, 2000, HeldCase::either},
                                         HeldCase{Device::keyboard, 3500, HeldCase::window})),
    [](const auto& info) {
        const HeldCase& c = std::get<1>(info.param);
        return serverName(std::get<0>(info.param)) + "_" + deviceName(c.device) +
               (c.expected == HeldCase::window ? "HeldTo" : "LetGoAt") +
               std::to_string(c.releaseMs);
    });

// A grab that comes back: let go while the program looks (a menu closing),
// taken again the moment the mode switches (another one opening), before
// the toolkit's own grabs. Full screen must not stay switched without the
// keyboard: the mode is put back and the window opens, with its line.
using ComesBackTest = HeldInputTest<Device>;

TEST_P(ComesBackTest, TheWindowWithItsLineAndTheModeBack)
{
    const Device device = param();
    Grabber other(display(), device);
    ASSERT_TRUE(other.grab());
    Demo demo(display(), {"--fullscreen"}, fullScreenEnvironment());
    // The guard holds the claim: the program looks for grabs next.
    ASSERT_TRUE(waitUntil(20s, [&] { return fullScreenClaim(demo.x()) != None; }))
        << demo.process().err();
    other.release();
    // Watched closely: the toolkit grabs a few milliseconds after the switch.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!switchedNow(other.x()) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200us);
    ASSERT_TRUE(switchedNow(other.x())) << demo.process().err();
    if (!other.grab()) { // the toolkit was first: a full screen that hears
        expectFullScreenThatHears(demo);
        return;
    }
    const Window w = demo.waitForWindow();
    other.release(); // Escape must reach the window
    expectWindowSayingHeld(demo, w, device, true);
}

INSTANTIATE_TEST_SUITE_P(Grabs, ComesBackTest,
                         ::testing::Combine(bothServers,
                                            ::testing::Values(Device::pointer, Device::keyboard)),
                         [](const auto& info) {
                             return serverName(std::get<0>(info.param)) + "_" +
                                    deviceName(std::get<1>(info.param));
                         });

// ---- how the answer arrives ----------------------------------------------

struct StartCase {
    const char* name;
    std::vector<std::string> args;
    const char* keys; // typed into the question box, or nullptr when none is shown
    std::vector<std::string> launcher;
};

using FullScreenStartTest = OnBothServersTest<StartCase>;

TEST_P(FullScreenStartTest, SwitchesTheMode)
{
    const StartCase& c = param();
    Demo demo(display(), c.args, fullScreenEnvironment(), c.launcher);
    if (c.keys != nullptr)
        demo.answer(c.keys);
    ASSERT_TRUE(waitForFullScreen(demo)) << shown(demo) << "\n" << demo.process().err();
    if (c.keys == nullptr) {
        EXPECT_TRUE(demo.x().windowsNamed(questionTitle).empty()) << "no question was shown";
    }
    const std::string report = expectedReport(driverStrings(display()));
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    EXPECT_TRUE(ordinaryWindowsNamed(demo.x(), windowTitle).empty()) << "no ordinary window";
    demo.expectQuitOnEscape(); // the game-mode window has the keyboard
    EXPECT_TRUE(desktopModeBack(demo)) << "Escape puts the mode back: " << shown(demo);
    EXPECT_EQ(demo.process().out(), report + farewell);
}

const StartCase startCases[] = {{"FullScreenOption", {"--fullscreen"}, nullptr, {}},
                                // Launched with SIGCHLD ignored, as some launchers do (dash would
                                // not pass the ignored signal on; bash does).
                                {"YesWithChildSignalIgnored",
                                 {},
                                 "alt+y",
                                 {"/bin/bash", "-c", "trap '' CHLD; exec \"$0\" \"$@\""}}};

INSTANTIATE_TEST_SUITE_P(Starts, FullScreenStartTest,
                         ::testing::Combine(bothServers, ::testing::ValuesIn(startCases)),
                         [](const auto& info) {
                             return serverName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST_F(GameModeTest, WindowOptionOpensTheWindowWithoutAsking)
{
    Demo demo(server_->display(), {"--window"});
    const Window win = demo.waitForWindow();
    ASSERT_NE(win, 0u) << demo.process().err();
    EXPECT_TRUE(demo.x().windowsNamed(questionTitle).empty());
    demo.expectOrdinaryWindow(win);
    int w = 0, h = 0;
    currentMode(demo.x(), &w, &h);
    EXPECT_EQ(w, 1024);
    demo.expectQuitOnEscape(win);
}

// ---- a switch that fails --------------------------------------------------

TEST_F(GameModeTest, FailedSwitchFallsBackToTheOrdinaryWindow)
{
    const std::string report = expectedReport(driverStrings(server_->display()));
    Demo demo(server_->display(), {}, {preloading({"libswitch_fails.so"})});
    demo.answer("alt+y");
    const Window win = demo.waitForWindow();
    ASSERT_NE(win, 0u) << demo.process().err();
    demo.expectOrdinaryWindow(win);
    // The toolkit's borderless full-screen window is gone: the ordinary
    // window is the only one on the screen.
    EXPECT_TRUE(waitUntil(20s, [&] {
        const std::vector<Window> top = demo.x().children(DefaultRootWindow(demo.x().get()));
        return std::count_if(top.begin(), top.end(),
                             [&](Window w) { return demo.x().viewable(w); }) == 1;
    }));
    int w = 0, h = 0;
    currentMode(demo.x(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    demo.expectQuitOnEscape(win); // the window has the keyboard
    EXPECT_EQ(demo.process().out(), report + farewell);
}
// Full screen takes the keyboard and leaves nobody with it; however it
// ends (Escape, a signal the program catches, or the guard after a kill),
// whoever had the focus before has it again: a window (the terminal the
// program was started from, here a window of the test's own), the bare
// server's own PointerRoot, or the root. A window gone by then leaves
// PointerRoot, so keys still go somewhere.
enum class FocusBefore { ownWindow, pointerRoot, root, ownWindowDestroyed };

struct FocusCase {
    const char* name;
    int signal;       // how full screen ends: this signal, or 0 for Escape
    bool switchFails; // the switch fails and the ordinary window opens
    FocusBefore before;
};

class GameModeFocusTest : public GameModeTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(GameModeFocusTest, WhoeverHadTheFocusHasItAgain)
{
    const FocusCase& c = GetParam();
    XConnection terminal(server_->display());
    Display* dpy = terminal.get();
    const Window root = DefaultRootWindow(dpy);
    const auto focus = [&] {
        Window w = None;
        int revert = 0;
        XGetInputFocus(dpy, &w, &revert);
        return w;
    };
    ASSERT_EQ(focus(), static_cast<Window>(PointerRoot)) << "a bare server's own focus";
    Window own = None;
    Window expected = PointerRoot;
    if (c.before == FocusBefore::root) {
        XSetInputFocus(dpy, root, RevertToNone, CurrentTime);
        expected = root;
    } else if (c.before != FocusBefore::pointerRoot) {
        own = XCreateSimpleWindow(dpy, root, 0, 0, 200, 100, 0, 0, 0);
        XMapWindow(dpy, own);
        ASSERT_TRUE(waitUntil(5s, [&] { return terminal.viewable(own); }));
        XSetInputFocus(dpy, own, RevertToPointerRoot, CurrentTime);
        if (c.before == FocusBefore::ownWindow)
            expected = own;
    }
    XSync(dpy, False);
    ASSERT_EQ(focus(), c.before == FocusBefore::pointerRoot ? expected : own != None ? own : root);

    std::vector<std::string> env;
    if (c.switchFails)
        env.push_back(preloading({"libswitch_fails.so"}));
    Demo demo(server_->display(), {"--fullscreen"}, env);
    if (c.switchFails) {
        const Window win = demo.waitForWindow();
        ASSERT_NE(win, 0u) << demo.process().err();
        EXPECT_TRUE(waitUntil(5s, [&] { return focus() == expected; })) << "focus on " << focus();
        demo.expectQuitOnEscape(win);
        return;
    }
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    ASSERT_TRUE(hasTouches(demo));
    EXPECT_NE(focus(), expected) << "full screen has the keyboard";
    if (c.before == FocusBefore::ownWindowDestroyed) {
        XDestroyWindow(dpy, own);
        XSync(dpy, False);
    }
    if (c.signal == 0) {
        demo.expectQuitOnEscape();
    } else {
        demo.process().kill(c.signal);
        ASSERT_FALSE(demo.process().wait(20s).timedOut);
    }
    EXPECT_TRUE(waitForMode(demo.x(), 1024, 768, 5s));
    // Settled: nothing the program started is left to change it again.
    EXPECT_TRUE(waitUntil(5s, [&] {
        return fullScreenClaim(demo.x()) == static_cast<Window>(None);
    })) << "the guard goes";
    EXPECT_EQ(focus(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, GameModeFocusTest,
    ::testing::Values(
        FocusCase{"Escape", 0, false, FocusBefore::ownWindow},
        FocusCase{"Sigterm", SIGTERM, false, FocusBefore::ownWindow},
        FocusCase{"FailedSwitch", 0, true, FocusBefore::ownWindow},
        FocusCase{"KilledTheGuardGivesItBack", SIGKILL, false, FocusBefore::ownWindow},
        FocusCase{"EscapePointerRoot", 0, false, FocusBefore::pointerRoot},
        FocusCase{"SigtermPointerRoot", SIGTERM, false, FocusBefore::pointerRoot},
        FocusCase{"KilledPointerRoot", SIGKILL, false, FocusBefore::pointerRoot},
        FocusCase{"FailedSwitchPointerRoot", 0, true, FocusBefore::pointerRoot},
        FocusCase{"EscapeRoot", 0, false, FocusBefore::root},
        FocusCase{"KilledRoot", SIGKILL, false, FocusBefore::root},
        FocusCase{"EscapeWindowGone", 0, false, FocusBefore::ownWindowDestroyed},
        FocusCase{"KilledWindowGone", SIGKILL, false, FocusBefore::ownWindowDestroyed}),
    [](const auto& info) { return std::string(info.param.name); });

// Under a window manager that gives the focus to nobody when a full-screen
// client goes (fluxbox), the window that had it before has it again, from
// the program after Escape or from its guard after a kill.
class GameModeManagedFocusTest : public GameModeTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameModeManagedFocusTest, TheWindowThatHadTheFocusHasItAgain)
{
    const int signal = GetParam();
    std::string why;
    const std::unique_ptr<WindowManager> wm = WindowManager::startFluxbox(server_->display(), &why);
    ASSERT_TRUE(wm) << why;
    XConnection terminal(server_->display());
    Display* dpy = terminal.get();
    const Window own = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(dpy, own, "terminal");
    XMapWindow(dpy, own);
    ASSERT_TRUE(waitUntil(5s, [&] { return terminal.viewable(own); }));
    ASSERT_NE(terminal.frameOf(own), own) << "managed in a frame";
    ASSERT_TRUE(terminal.focus(own));
    const auto focus = [&] {
        Window w = None;
        int revert = 0;
        XGetInputFocus(dpy, &w, &revert);
        return w;
    };

    Demo demo(server_->display(), {"--fullscreen"});
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    ASSERT_TRUE(hasTouches(demo));
    EXPECT_NE(focus(), own) << "full screen has the keyboard";
    if (signal == 0) {
        demo.expectQuitOnEscape();
    } else {
        demo.process().kill(signal);
        ASSERT_FALSE(demo.process().wait(20s).timedOut);
    }
    EXPECT_TRUE(waitForMode(demo.x(), 1024, 768, 5s));
    EXPECT_TRUE(waitUntil(5s, [&] {
        return fullScreenClaim(demo.x()) == static_cast<Window>(None);
    })) << "the guard goes";
    XSync(dpy, False);
    EXPECT_EQ(focus(), own);
}

INSTANTIATE_TEST_SUITE_P(Fluxbox, GameModeManagedFocusTest, ::testing::Values(0, SIGKILL),
                         [](const auto& info) {
                             return std::string(info.param == 0 ? "Escape" : "Kill");
                         });

// ---- however the program ends ----------------------------------------------------

// The one live process carrying `mark` with that command name, 0 when none.
pid_t markedProcess(const std::string& mark, const std::string& name)
{
    for (const pid_t pid : processesMarked(mark)) {
        if (commandName(pid) == name)
            return pid;
    }
    return 0;
}

// An end that does not let the program put the mode back: a signal it does
// not catch, or its X connection killed (signal 0), as xkill does.
struct EndCase {
    const char* name;
    int signal;
};

class GameModeEndTest : public GameModeTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GameModeEndTest, TheGuardPutsTheDesktopModeBackAndGoes)
{
    const EndCase& c = GetParam();
    const std::string mark = uniqueMark();
    // No core files from the crashes asked for.
    Demo demo(server_->display(), {"--fullscreen"}, {mark},
              {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\" \"$@\""});
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    ASSERT_TRUE(hasTouches(demo));
    const pid_t guard = markedProcess(mark, "taravelle-guard");
    ASSERT_NE(guard, 0) << "a guard runs while the display is switched";
    // Out of the program's group and session: Ctrl+C and a hang-up of the
    // terminal reach the program, not the guard.
    EXPECT_NE(getpgid(guard), getpgid(demo.process().pid()));
    EXPECT_NE(getsid(guard), getsid(demo.process().pid()));
    EXPECT_NE(fullScreenClaim(demo.x()), static_cast<Window>(None));

    if (c.signal != 0) {
        demo.process().kill(c.signal);
    } else {
        const std::vector<Window> windows = topWindowsButTheClaim(demo.x());
        ASSERT_EQ(windows.size(), 1u);
        XKillClient(demo.x().get(), windows[0]);
        XSync(demo.x().get(), False);
    }
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "the program must end";
    EXPECT_TRUE(waitForMode(demo.x(), 1024, 768, 5s)) << "the desktop's mode is back";
    EXPECT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); }))
        << "nothing the program started runs on, the guard included";
    EXPECT_EQ(fullScreenClaim(demo.x()), static_cast<Window>(None)) << "the claim went too";
}

INSTANTIATE_TEST_SUITE_P(Ends, GameModeEndTest,
                         ::testing::Values(EndCase{"Kill", SIGKILL}, EndCase{"Segv", SIGSEGV},
                                           EndCase{"Abrt", SIGABRT}, EndCase{"Quit", SIGQUIT},
                                           EndCase{"Usr1", SIGUSR1},
                                           EndCase{"ConnectionKilled", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the guard looks: the desktop may run in a mode the server does not
// list first, and -display may name another server than $DISPLAY. Killed,
// the program leaves the guard to put back the desktop's own mode there.
struct GuardCase {
    const char* name;
    int desktopWidth, desktopHeight;
    bool displayOption; // -display names the Xorg server, $DISPLAY an Xvfb
};

class GameModeGuardTest : public GameModeTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(GameModeGuardTest, PutsTheDesktopsOwnModeBackOnTheProgramsDisplay)
{
    const GuardCase& c = GetParam();
    {
        XConnection desktop(server_->display());
        ASSERT_TRUE(switchTo(desktop, c.desktopWidth, c.desktopHeight));
    }
    const std::string mark = uniqueMark();
    std::vector<std::string> args = {"--fullscreen"};
    std::vector<std::string> env = {mark};
    std::unique_ptr<XServer> other;
    if (c.displayOption) {
        std::string why;
        other = XServer::startXvfb(&why);
        ASSERT_TRUE(other) << why;
        args = {"-display", server_->display(), "--fullscreen"};
        env.push_back("DISPLAY=" + other->display());
    }
    Demo demo(server_->display(), args, env);
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    ASSERT_TRUE(hasTouches(demo));
    demo.process().kill(SIGKILL);
    ASSERT_FALSE(demo.process().wait(20s).timedOut) << "the program must end";
    EXPECT_TRUE(waitForMode(demo.x(), c.desktopWidth, c.desktopHeight, 5s))
        << "the desktop's own mode is back";
    EXPECT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); }))
        << "the guard goes too";
}

INSTANTIATE_TEST_SUITE_P(Desktops, GameModeGuardTest,
                         ::testing::Values(GuardCase{"DesktopModeNotListedFirst", 800, 600, false},
                                           GuardCase{"DisplayOptionNamesAnotherServer", 1024, 768,
                                                     true},
                                           GuardCase{"BothAtOnce", 800, 600, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program switching the display while the program is full screen
// (a desktop's settings), to a mode as wide as full screen's or as high:
// after kill -9 the guard leaves that mode be. Still at full screen's own,
// it puts the desktop's back.
struct OtherSwitchCase {
    const char* name;
    int width, height;           // switched to by the other program; 640x480: none
    int afterWidth, afterHeight; // once the guard is gone
};

class GuardAfterOtherSwitchTest : public GameModeTest,
                                  public ::testing::WithParamInterface<OtherSwitchCase> {};

TEST_P(GuardAfterOtherSwitchTest, PutsBackOnlyFullScreensOwnMode)
{
    const OtherSwitchCase& c = GetParam();
    const std::string mark = uniqueMark();
    Demo demo(server_->display(), {"--fullscreen"}, {mark});
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    ASSERT_TRUE(hasTouches(demo));
    if (c.width != 640 || c.height != 480) {
        XConnection other(server_->display());
        ASSERT_TRUE(switchTo(other, c.width, c.height));
    }
    demo.process().kill(SIGKILL);
    ASSERT_FALSE(demo.process().wait(20s).timedOut) << "the program must end";
    ASSERT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); }))
        << "the guard has done and gone";
    int width = 0, height = 0;
    currentMode(demo.x(), &width, &height);
    EXPECT_EQ(width, c.afterWidth);
    EXPECT_EQ(height, c.afterHeight);
}

INSTANTIATE_TEST_SUITE_P(Modes, GuardAfterOtherSwitchTest,
                         ::testing::Values(OtherSwitchCase{"SameWidth", 640, 400, 640, 400},
                                           OtherSwitchCase{"SameHeight", 800, 480, 800, 480},
                                           OtherSwitchCase{"FullScreensOwn", 640, 480, 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two copies answered Yes on one display: the second opens its window, so
// the mode to go back to stays the desktop's, whichever ends first.
class GameModeTwoCopiesTest : public GameModeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GameModeTwoCopiesTest, TheSecondOpensItsWindowAndTheDesktopModeComesBack)
{
    const bool fullScreenEndsFirst = GetParam();
    const std::string report = expectedReport(driverStrings(server_->display()));
    Demo first(server_->display(), {"--fullscreen"});
    ASSERT_TRUE(waitForMode(first.x(), 640, 480)) << first.process().err();
    ASSERT_TRUE(hasTouches(first));
    Demo second(server_->display(), {"--fullscreen"});
    const Window window = second.waitForWindow();
    ASSERT_NE(window, 0u) << "the second copy opens its window; " << second.process().err();
    EXPECT_EQ(second.process().err(),
              "taravelle: another copy holds full screen on this display; opening the window\n");
    second.expectOrdinaryWindow(window);
    EXPECT_EQ(second.waitForOutput(report.size()), report);

    if (fullScreenEndsFirst) {
        first.expectQuitOnEscape(); // full screen has the keyboard
        EXPECT_TRUE(waitForMode(first.x(), 1024, 768));
        second.expectQuitOnEscape(window);
    } else {
        second.process().kill(SIGTERM);
        ASSERT_FALSE(second.process().wait(20s).timedOut);
        first.expectQuitOnEscape();
    }
    EXPECT_TRUE(waitForMode(first.x(), 1024, 768));
}

INSTANTIATE_TEST_SUITE_P(Orders, GameModeTwoCopiesTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "FullScreenEndsFirst"
                                                           : "WindowEndsFirst");
                         });

// Two copies asking at once, both answered Yes at the same moment (a
// stand-in for the box, beside copies of the program and its guard, answers
// once a file appears): one goes full screen, the other's guard finds the
// claim taken, and that copy opens its window, saying so in one line.
TEST_F(GameModeTest, TwoCopiesAnsweredYesAtOnceGoFullScreenOneAtATime)
{
    const TempDir folder;
    const std::string exe = folder.path() + "/taravelle";
    for (const char* program : {"taravelle", "taravelle-guard"}) {
        const std::string copy = folder.path() + "/" + program;
        writeFile(copy, readFile(buildDir() + "/" + program));
        chmod(copy.c_str(), 0755);
    }
    const std::string yes = folder.path() + "/yes";
    const std::string box = folder.path() + "/taravelle-question";
    writeFile(box, "#!/bin/sh\ntouch \"" + folder.path() + "/asked.$$\"\nwhile [ ! -e \"" + yes +
                       "\" ]; do sleep 0.01; done\nexit 0\n");
    chmod(box.c_str(), 0755);

    const std::string mark = uniqueMark();
    Demo a(server_->display(), {}, {mark}, {}, exe);
    Demo b(server_->display(), {}, {mark}, {}, exe);
    ASSERT_TRUE(waitUntil(20s, [&] {
        int asked = 0;
        for (const pid_t pid : processesMarked(mark))
            asked += commandName(pid) == "taravelle-quest"; // the name, cut at 15
        return asked == 2;
    })) << "both ask";
    writeFile(yes, "");

    const std::string another =
        "taravelle: another copy holds full screen on this display; opening the window\n";
    ASSERT_TRUE(waitUntil(
        20s, [&] { return a.process().err() == another || b.process().err() == another; }))
        << a.process().err() << b.process().err();
    Demo& windowed = a.process().err() == another ? a : b;
    Demo& fullScreen = &windowed == &a ? b : a;
    const Window window = windowed.waitForWindow();
    ASSERT_NE(window, 0u) << windowed.process().err();
    EXPECT_TRUE(waitForMode(fullScreen.x(), 640, 480)) << fullScreen.process().err();
    ASSERT_TRUE(hasTouches(fullScreen));
    EXPECT_EQ(fullScreen.process().err(), "");
    EXPECT_EQ(windowed.process().err(), another) << "one line";
    windowed.expectOrdinaryWindow(window);

    windowed.process().kill(SIGTERM); // full screen has the keyboard
    ASSERT_FALSE(windowed.process().wait(20s).timedOut);
    fullScreen.expectQuitOnEscape();
    EXPECT_TRUE(waitForMode(fullScreen.x(), 1024, 768)) << "the desktop's mode is back";
    EXPECT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); })) << "both guards gone";
}

// A second copy started while another is full screen asks nothing: the
// question would show under the full-screen window, and the answer go to
// the other copy. It says so in one line and opens its window, and the
// first stays full screen.
struct SecondCopyCase {
    const char* name;
    std::vector<std::string> args;
    const char* err;
};

using SecondCopyTest = OnBothServersTest<SecondCopyCase>;

TEST_P(SecondCopyTest, OpensItsWindowWithoutTheQuestion)
{
    const SecondCopyCase& c = param();
    Demo first(display(), {"--fullscreen"}, fullScreenEnvironment());
    ASSERT_TRUE(waitForFullScreen(first)) << shown(first) << "\n" << first.process().err();
    ASSERT_TRUE(hasTouches(first));
    Demo second(display(), c.args, fullScreenEnvironment());
    const Window window = second.waitForWindow();
    ASSERT_NE(window, 0u) << "nothing to answer before the window; " << second.process().err();
    const std::string report = expectedReport(driverStrings(display()));
    EXPECT_EQ(second.waitForOutput(report.size()), report);
    EXPECT_TRUE(second.x().windowsNamed(questionTitle).empty()) << "no question was shown";
    EXPECT_EQ(second.process().err(), c.err);
    second.expectOrdinaryWindow(window);
    EXPECT_TRUE(waitForFullScreen(first)) << "the first stays full screen: " << shown(first);

    second.process().kill(SIGTERM); // the first's full screen has the keyboard
    ASSERT_FALSE(second.process().wait(20s).timedOut);
    first.expectQuitOnEscape();
    EXPECT_TRUE(desktopModeBack(first)) << shown(first);
}

const char anotherCopy[] =
    "taravelle: another copy holds full screen on this display; opening the window\n";
const SecondCopyCase secondCopyCases[] = {{"Asking", {}, anotherCopy},
                                          {"FullScreenOption", {"--fullscreen"}, anotherCopy},
                                          {"WindowOption", {"--window"}, ""}};

INSTANTIATE_TEST_SUITE_P(Copies, SecondCopyTest,
                         ::testing::Combine(bothServers, ::testing::ValuesIn(secondCopyCases)),
                         [](const auto& info) {
                             return serverName(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The guard killed while full screen: the program says so and holds the
// claim itself, so a second copy still opens its window and never takes
// 640x480 for the desktop's mode; Escape still puts the mode back.
struct GuardKilledCase {
    const char* name;
    std::vector<std::string> secondArgs;
};

class GuardKilledTest : public GameModeTest,
                        public ::testing::WithParamInterface<GuardKilledCase> {};

TEST_P(GuardKilledTest, TheProgramHoldsFullScreenItself)
{
    const std::string mark = uniqueMark();
    Demo first(server_->display(), {"--fullscreen"}, {mark});
    ASSERT_TRUE(waitForMode(first.x(), 640, 480)) << first.process().err();
    ASSERT_TRUE(hasTouches(first));
    const pid_t guard = markedProcess(mark, "taravelle-guard");
    ASSERT_NE(guard, 0);
    kill(guard, SIGKILL);
    const std::string ended = "taravelle: the display-mode guard (taravelle-guard) ended: if the "
                              "program ends without putting the display mode back, nothing will\n";
    ASSERT_TRUE(waitUntil(20s, [&] { return first.process().err() == ended; }))
        << first.process().err();
    EXPECT_NE(fullScreenClaim(first.x()), static_cast<Window>(None)) << "claimed again";

    const std::string secondMark = uniqueMark();
    Demo second(server_->display(), GetParam().secondArgs, {secondMark});
    const Window window = second.waitForWindow();
    ASSERT_NE(window, 0u) << "the second copy opens its window; " << second.process().err();
    EXPECT_EQ(second.process().err(),
              "taravelle: another copy holds full screen on this display; opening the window\n");
    EXPECT_TRUE(second.x().windowsNamed(questionTitle).empty()) << "no question was shown";
    EXPECT_EQ(markedProcess(secondMark, "taravelle-guard"), 0) << "no guard of its own";
    second.expectOrdinaryWindow(window);
    second.process().kill(SIGTERM); // the first's full screen has the keyboard
    ASSERT_FALSE(second.process().wait(20s).timedOut);

    first.expectQuitOnEscape();
    EXPECT_TRUE(waitForMode(first.x(), 1024, 768)) << "the program put it back itself";
    EXPECT_EQ(first.process().err(), ended) << "one line";
}

INSTANTIATE_TEST_SUITE_P(SecondCopies, GuardKilledTest,
                         ::testing::Values(GuardKilledCase{"Asking", {}},
                                           GuardKilledCase{"FullScreenOption", {"--fullscreen"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started with a signal ignored (nohup; a background job of a shell without
// job control ignores SIGINT): full screen leaves it ignored, and
// termination still puts the mode back.
struct IgnoredCase {
    const char* name;
    std::vector<std::string> launcher;
    int ignored;
    bool launcherWaits; // the launcher stays the parent and exits 128 + the signal
};

class GameModeIgnoredSignalTest : public GameModeTest,
                                  public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(GameModeIgnoredSignalTest, StaysIgnoredWhileTerminationStillRestores)
{
    const IgnoredCase& c = GetParam();
    const std::string mark = uniqueMark();
    Demo demo(server_->display(), {"--fullscreen"}, {mark}, c.launcher);
    ASSERT_TRUE(waitForMode(demo.x(), 640, 480)) << demo.process().err();
    ASSERT_TRUE(hasTouches(demo)); // the handlers are in place by now
    const pid_t program = markedProcess(mark, "taravelle");
    ASSERT_NE(program, 0);
    EXPECT_TRUE(inSignalSet(program, "SigIgn", c.ignored)) << "ignored still in full screen";
    EXPECT_FALSE(inSignalSet(program, "SigCgt", c.ignored));
    EXPECT_TRUE(inSignalSet(program, "SigCgt", SIGTERM)) << "termination is caught";

    kill(program, c.ignored);
    kill(program, SIGTERM);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut);
    if (c.launcherWaits) {
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    } else {
        ASSERT_TRUE(r.signaled) << "exited " << r.exitCode;
        EXPECT_EQ(r.signal, SIGTERM);
    }
    int w = 0, h = 0;
    currentMode(demo.x(), &w, &h);
    EXPECT_EQ(w, 1024) << "put back by the program before it went";
    EXPECT_EQ(h, 768);
}

INSTANTIATE_TEST_SUITE_P(Launchers, GameModeIgnoredSignalTest,
                         ::testing::Values(IgnoredCase{"Nohup", {"/usr/bin/nohup"}, SIGHUP, false},
                                           IgnoredCase{"BackgroundJob",
                                                       {"/bin/sh", "-c", "\"$0\" \"$@\" & wait $!"},
                                                       SIGINT,
                                                       true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a switch that lands elsewhere, on Xvfb --------------------------------

// A switch that reports success but lands on another mode than 640x480 is a
// failed switch: the mode is put back and the ordinary window opens.
struct LandingCase {
    const char* name;
    const char* lands;
};

class ScriptedLandingTest : public FullScreenTest,
                            public ::testing::WithParamInterface<LandingCase> {
  protected:
    void SetUp() override
    {
        start(Server::xvfb);
    }
};

TEST_P(ScriptedLandingTest, OtherModeFallsBackToTheWindow)
{
    const std::string report = expectedReport(driverStrings(display()));
    Demo demo(display(), {}, fullScreenEnvironment(GetParam().lands));
    demo.answer("alt+y");
    const Window win = demo.waitForWindow();
    ASSERT_NE(win, 0u) << demo.process().err();
    demo.expectOrdinaryWindow(win);
    EXPECT_EQ(switches(), std::string(GetParam().lands) + "\n1024x768\n") << "the mode is put back";
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    demo.expectQuitOnEscape(win);
    EXPECT_EQ(demo.process().out(), report + farewell);
    EXPECT_EQ(demo.process().err(), "") << "the fall-back is silent";
}

INSTANTIATE_TEST_SUITE_P(Landings, ScriptedLandingTest,
                         ::testing::Values(LandingCase{"Unchanged", "1024x768"},
                                           LandingCase{"OtherHeight", "640x400"},
                                           LandingCase{"OtherWidth", "800x480"}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
