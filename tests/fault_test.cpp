// Faults and bad input on the real binary: the question box failing, the
// display going away, the window closed by the window manager's request,
// and the toolkit's own options given wrongly. Also the tests' own guard
// against a server that stops answering.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include "support/colours.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/helper_cases.h"
#include "support/proc.h"
#include "support/window_manager.h"
#include "support/x11.h"
#include "support/xserver.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
class FaultTest : public XvfbTest {
  protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        dir_ = makeTempDir();
    }
    void TearDown() override
    {
        removeTree(dir_);
    }

    // A copy of the demo in a folder of its own, beside `helper` (a shell
    // script standing in for the question box), or alone when it is null.
    std::string demoBeside(const char* helper)
    {
        const std::string exe = dir_ + "/taravelle";
        writeFile(exe, readFile(buildDir() + "/taravelle"));
        chmod(exe.c_str(), 0755);
        if (helper != nullptr) {
            const std::string path = dir_ + "/taravelle-question";
            writeFile(path, std::string("#!/bin/sh\n") + helper + "\n");
            chmod(path.c_str(), 0755);
        }
        return exe;
    }

    // Runs `exe` to its window (no question is expected), checks the
    // report, quits with Escape and checks nothing is left running.
    void expectWindowThenQuit(const std::string& exe)
    {
        const std::string report = expectedReport(driverStrings(display()));
        XConnection x(display());
        Process p({exe}, {"DISPLAY=" + display()});
        const Window w = x.waitForWindow(windowTitle, 20s);
        ASSERT_NE(w, 0u) << p.err();
        EXPECT_TRUE(x.windowsNamed(questionTitle).empty());
        ASSERT_TRUE(x.focus(w));
        x.key("Escape");
        const ProcessResult r = p.wait(20s);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(p.out(), report + farewell);
        EXPECT_TRUE(nothingLeftIn(p.pid()));
    }

    // No process is left in the group the test started.
    static bool nothingLeftIn(pid_t group)
    {
        return waitUntil(5s, [&] { return kill(-group, 0) != 0; });
    }

    // Takes the display away under the demo, which must end with a failure
    // status, neither hanging nor crashing; in the sanitizer build, with no
    // report (what Xlib and its extensions hold at that exit is suppressed
    // in sanitizer.supp, what the program holds is not).
    void expectEndWithoutTheDisplay(Demo& demo)
    {
        demo.x().close();
        server_->stop();
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_FALSE(r.timedOut) << "no hang when the display goes";
        ASSERT_TRUE(r.exited) << "no crash; signal " << r.signal;
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(demo.process().err().find("Sanitizer"), std::string::npos)
            << demo.process().err();
    }

    std::string dir_;
};

// Whatever the helper does, the program goes on to its window (Yes falls
// back to it on Xvfb; no dialog and no terminal is No) and leaves nothing.
class HelperFaultTest : public FaultTest, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(HelperFaultTest, ProgramOpensItsWindow)
{
    expectWindowThenQuit(demoBeside(GetParam().script));
}

INSTANTIATE_TEST_SUITE_P(Helpers, HelperFaultTest, ::testing::ValuesIn(helperCases),
                         [](const auto& info) { return helperCaseName(info.param); });

TEST_F(FaultTest, RealQuestionBoxKilledFromOutsideAnswersNo)
{
    Demo demo(display());
    const Window box = demo.waitForQuestion();
    ASSERT_NE(box, 0u);
    // The box is the demo's only child.
    const std::vector<pid_t> children = childrenOf(demo.process().pid());
    ASSERT_FALSE(children.empty());
    const pid_t helper = children.front();
    kill(helper, SIGKILL);
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << "a killed box answers No";
    demo.expectQuitOnEscape(w);
    EXPECT_TRUE(nothingLeftIn(demo.process().pid()));
}

TEST_F(FaultTest, DisplayGoingAwayEndsTheProgram)
{
    Demo demo(display());
    demo.answer("alt+n");
    ASSERT_NE(demo.waitForWindow(), 0u);
    demo.waitForOutput(expectedReport(driverStrings(display())).size()); // in its loop
    expectEndWithoutTheDisplay(demo);
    if (HasFatalFailure())
        return;
    // The toolkit leaves a lost connection to Xlib, which reports it.
    const std::string err = demo.process().err();
    EXPECT_TRUE(err.find("fatal IO error") != std::string::npos ||
                err.find("X connection to " + display() + " broken") != std::string::npos)
        << err;
    EXPECT_EQ(demo.process().out().find("Auteur"), std::string::npos);
}

TEST_F(FaultTest, DisplayGoingAwayDuringTheQuestion)
{
    Demo demo(display());
    ASSERT_NE(demo.waitForQuestion(), 0u);
    expectEndWithoutTheDisplay(demo);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(nothingLeftIn(demo.process().pid()));
}

// ---- bad command lines ------------------------------------------------------

const char noDisplaySet[] = "taravelle: no display to open: DISPLAY is not set; set it (as in "
                            "DISPLAY=:0), or start taravelle from a desktop session\n";

// A window manager that ended leaves the root naming its check window, which
// the toolkit reads as it starts: the program starts as with no window
// manager. A window manager that runs keeps its name.
struct EndedManagerCase {
    const char* name;
    int signal; // ends openbox before the program starts; 0: it runs on
};

class EndedWindowManagerTest : public FaultTest,
                               public ::testing::WithParamInterface<EndedManagerCase> {};

TEST_P(EndedWindowManagerTest, ProgramStartsAndALiveOneKeepsItsName)
{
    const EndedManagerCase& c = GetParam();
    std::string why;
    std::unique_ptr<WindowManager> wm = WindowManager::startOpenbox(display(), &why);
    ASSERT_TRUE(wm) << why;
    XConnection x(display());
    const Window check = rootCheckWindow(x.get());
    ASSERT_NE(check, None);
    if (c.signal != 0) {
        wm->endWith(c.signal);
        ASSERT_FALSE(hasWindowManager(x.get()));
        ASSERT_EQ(rootCheckWindow(x.get()), check) << "the root still names the window gone";
    }
    const std::string report = expectedReport(driverStrings(display()));
    Process p({buildDir() + "/taravelle", "--window"}, {"DISPLAY=" + display()});
    const Window w = x.waitForWindow(windowTitle, 20s);
    ASSERT_NE(w, 0u) << p.err();
    EXPECT_EQ(hasWindowManager(x.get()), c.signal == 0);
    if (c.signal == 0) {
        EXPECT_EQ(rootCheckWindow(x.get()), check);
    }
    ASSERT_TRUE(x.focus(w));
    x.key("Escape");
    const ProcessResult r = p.wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1) << p.err();
    EXPECT_EQ(p.out(), report + farewell);
    EXPECT_EQ(p.err(), "");
    EXPECT_TRUE(nothingLeftIn(p.pid()));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, EndedWindowManagerTest,
                         ::testing::Values(EndedManagerCase{"Killed", SIGKILL},
                                           EndedManagerCase{"Terminated", SIGTERM},
                                           EndedManagerCase{"Running", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Wrong options or no display: the program ends with a message and opens
// nothing; none may hang or crash.
struct BadCommandLineCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env; // on top of DISPLAY naming the test's server
    int status;                   // exact, or -1 for any failure
    const char* message;          // in standard error, or all of it when `whole`
    bool whole = false;
};

BadCommandLineCase unreadableGeometry(const char* name, const char* value, bool withDisplay)
{
    static std::deque<std::string> names; // kept for the run: the cases point into them
    names.push_back(std::string("Geometry") + name + (withDisplay ? "" : "WithoutADisplay"));
    static std::deque<std::string> messages;
    messages.push_back(std::string("taravelle: -geometry '") + value +
                       "': give WxH, +X+Y or WxH+X+Y; try 'taravelle --help'\n");
    return {names.back().c_str(),
            {"-geometry", value},
            withDisplay ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY"},
            2,
            messages.back().c_str(),
            true};
}

class BadCommandLineTest : public FaultTest,
                           public ::testing::WithParamInterface<BadCommandLineCase> {};

TEST_P(BadCommandLineTest, EndsWithAMessageAndOpensNothing)
{
    const BadCommandLineCase& c = GetParam();
    Demo demo(display(), c.args, c.env);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "it must not hang";
    ASSERT_TRUE(r.exited) << "it must not crash; signal " << r.signal;
    if (c.status >= 0)
        EXPECT_EQ(r.exitCode, c.status);
    else
        EXPECT_NE(r.exitCode, 0);
    const std::string err = demo.process().err();
    if (c.whole)
        EXPECT_EQ(err, c.message);
    else
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(demo.process().out(), "") << "refused before anything is shown";
    EXPECT_TRUE(demo.x().windowsNamed(questionTitle).empty());
    EXPECT_TRUE(demo.x().windowsNamed(windowTitle).empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadCommandLineTest,
    ::testing::Values(
        // No display to open: the program's own line and status, before
        // the toolkit's.
        BadCommandLineCase{"NoDisplay", {}, {"DISPLAY"}, 3, noDisplaySet, true},
        BadCommandLineCase{"EmptyDisplay", {}, {"DISPLAY="}, 3, noDisplaySet, true},
        BadCommandLineCase{"EmptyDisplayOptionIsTheVariable",
                           {"-display", ""},
                           {"DISPLAY"},
                           3,
                           noDisplaySet,
                           true},
        BadCommandLineCase{"DisplayOptionNamesNoServer",
                           {"--window", "-display", ":64999"},
                           {},
                           3,
                           "taravelle: cannot open display ':64999'; set DISPLAY (or -display) to "
                           "an X display that runs, or start taravelle from a desktop session\n",
                           true},
        BadCommandLineCase{"DisplayVariableNamesNoServer",
                           {"--fullscreen"},
                           {"DISPLAY=:64998"},
                           3,
                           "taravelle: cannot open display ':64998'; set DISPLAY (or -display) to "
                           "an X display that runs, or start taravelle from a desktop session\n",
                           true},
        // The toolkit's options given wrongly.
        BadCommandLineCase{"DisplayWithoutValue",
                           {"-display"},
                           {},
                           2,
                           "taravelle: -display needs a value; try 'taravelle --help'\n",
                           true},
        BadCommandLineCase{
            "DirectAndIndirect", {"-direct", "-indirect"}, {}, -1, "cannot be both specified"},
        BadCommandLineCase{"GeometryWithoutValueWithoutADisplay",
                           {"--window", "-geometry"},
                           {"DISPLAY"},
                           2,
                           "taravelle: -geometry needs a value; try 'taravelle --help'\n",
                           true},
        // The program's own options given wrongly.
        BadCommandLineCase{
            "FullScreenAndWindow",
            {"--fullscreen", "--window"},
            {},
            2,
            "taravelle: --fullscreen and --window cannot go together; try 'taravelle --help'\n",
            true},
        BadCommandLineCase{
            "WindowAndFullScreen",
            {"--window", "-iconic", "--fullscreen"},
            {"DISPLAY"},
            2,
            "taravelle: --fullscreen and --window cannot go together; try 'taravelle --help'\n",
            true},
        // A -geometry the toolkit cannot read, with or without a display.
        unreadableGeometry("MultiplicationSign", "800\u00d7600", false),
        unreadableGeometry("SignWithoutOffset", "800x600+", true),
        unreadableGeometry("NoHeight", "300x", false), unreadableGeometry("NoWidth", "x300", true),
        unreadableGeometry("Garbage", "garbage", false), unreadableGeometry("XOnly", "x", false),
        unreadableGeometry("Empty", "", true), unreadableGeometry("ZeroSize", "0x0", false),
        unreadableGeometry("ZeroSizeWithOffsets", "0x0+5+5", true),
        unreadableGeometry("NegativeSize", "-1x-1", false),
        unreadableGeometry("WidthOnly", "200", true),
        // Sizes no X server makes: refused before anything opens.
        BadCommandLineCase{
            "GeometryTooLargeForTheServer",
            {"-geometry", "99999x99999+-5+-5"},
            {},
            2,
            "taravelle: -geometry 99999x99999+-5+-5: a window can be at most 32767x32767 pixels\n",
            true},
        BadCommandLineCase{
            "GeometryHeightTooLarge",
            {"-geometry", "100x32768"},
            {"DISPLAY"},
            2,
            "taravelle: -geometry 100x32768: a window can be at most 32767x32767 pixels\n",
            true},
        // Arguments that are nobody's.
        BadCommandLineCase{
            "UnknownOption",
            {"--no-such-option"},
            {},
            2,
            "taravelle: unknown argument '--no-such-option'; try 'taravelle --help'\n",
            true},
        BadCommandLineCase{
            "UnknownSingleDashOption",
            {"-no-such-option"},
            {},
            2,
            "taravelle: unknown argument '-no-such-option'; try 'taravelle --help'\n",
            true},
        BadCommandLineCase{"PlainArgumentAfterToolkitOptions",
                           {"-geometry", "200x200", "one", "two"},
                           {},
                           2,
                           "taravelle: unknown argument 'one'; try 'taravelle --help'\n",
                           true},
        // Told apart before any display is opened, past the toolkit's own
        // options.
        BadCommandLineCase{"UnknownOptionWithoutADisplay",
                           {"--bogus"},
                           {"DISPLAY="},
                           2,
                           "taravelle: unknown argument '--bogus'; try 'taravelle --help'\n",
                           true},
        BadCommandLineCase{"UnknownAfterTheToolkitsOptionsWithoutADisplay",
                           {"-iconic", "-direct", "-sync", "-gldebug", "-display", ":64997",
                            "-geometry", "+1+1", "--window", "-bogus"},
                           {"DISPLAY"},
                           2,
                           "taravelle: unknown argument '-bogus'; try 'taravelle --help'\n",
                           true},
        BadCommandLineCase{"FormatDirectivesAreNamedVerbatim",
                           {"%s%n%s"},
                           {},
                           2,
                           "taravelle: unknown argument '%s%n%s'; try 'taravelle --help'\n",
                           true}),
    [](const auto& info) { return std::string(info.param.name); });

// `make run` without a display fails, as the program does: only Escape's
// status 1, besides 0, counts as success there. Run without its build step
// (-o build), on the build folder given.
ProcessResult makeRun(const std::string& buildFolder, const std::vector<std::string>& env,
                      std::string* err)
{
    Process make({"/usr/bin/make", "-C", TARAVELLE_SOURCE_DIR, "-o", "build", "run",
                  "BUILD_DIR=" + buildFolder},
                 env);
    const ProcessResult r = make.wait(60s);
    *err = make.err();
    return r;
}

TEST(MakeRunTest, FailsWithoutADisplay)
{
    std::string err;
    const ProcessResult r = makeRun(buildDir(), {"DISPLAY"}, &err);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_NE(r.exitCode, 0) << err;
    EXPECT_EQ(err.rfind(noDisplaySet, 0), 0u) << "the program's line first:\n" << err;
    EXPECT_NE(err.find("Error 3"), std::string::npos) << err;
}

// The recipe's rule on the program's status, with a stand-in that ends with it.
class MakeRunStatusTest : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(MakeRunStatusTest, SucceedsOnlyForZeroAndEscape)
{
    const auto [status, succeeds] = GetParam();
    TempDir dir;
    const std::string program = dir.path() + "/taravelle";
    writeFile(program, "#!/bin/sh\nexit " + std::to_string(status) + "\n");
    chmod(program.c_str(), 0755);
    std::string err;
    const ProcessResult r = makeRun(dir.path(), {}, &err);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode == 0, succeeds) << "make's status " << r.exitCode << ": " << err;
}

INSTANTIATE_TEST_SUITE_P(Statuses, MakeRunStatusTest,
                         ::testing::Values(std::pair{0, true}, std::pair{1, true},
                                           std::pair{2, false}, std::pair{3, false},
                                           std::pair{130, false}),
                         [](const auto& info) {
                             return "Status" + std::to_string(info.param.first);
                         });

// A size the X server takes but the GL driver cannot draw into: refused with
// the driver's own limit, before the question or any window shows.
TEST_F(FaultTest, GeometryTooLargeForTheDriver)
{
    const DriverStrings driver = driverStrings(display());
    ASSERT_LT(driver.maxViewportWidth, 32767) << "a driver that draws any X window";
    Demo demo(display(), {"-geometry", "32767x32767"});
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(demo.process().err(),
              "taravelle: -geometry 32767x32767: the GL driver draws at most " +
                  std::to_string(driver.maxViewportWidth) + "x" +
                  std::to_string(driver.maxViewportHeight) + " pixels\n");
    EXPECT_EQ(demo.process().out(), "");
    EXPECT_TRUE(demo.x().windowsNamed(questionTitle).empty());
    EXPECT_TRUE(demo.x().windowsNamed(windowTitle).empty());
}

// A size at the driver's limit is drawn; a pixel more, either way, is
// refused with the limit.
struct DriverLimitCase {
    const char* name;
    int moreWide, moreHigh; // pixels beyond the limit: 0 at it, -1 on a side within it
};

class DriverLimitTest : public FaultTest, public ::testing::WithParamInterface<DriverLimitCase> {};

TEST_P(DriverLimitTest, OnlyBeyondItIsRefused)
{
    const DriverLimitCase& c = GetParam();
    const DriverStrings driver = driverStrings(display());
    ASSERT_GT(driver.maxViewportWidth, 1024) << "larger than the screen: the driver is asked";
    // The other side is 1 pixel unless it is the one at or past the limit.
    const int width = c.moreWide >= 0 ? driver.maxViewportWidth + c.moreWide : 1;
    const int height = c.moreHigh >= 0 ? driver.maxViewportHeight + c.moreHigh : 1;
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height);
    Demo demo(display(), {"--window", "-geometry", geometry});
    if (c.moreWide <= 0 && c.moreHigh <= 0) {
        const Window w = demo.waitForWindow();
        ASSERT_NE(w, 0u) << demo.process().err();
        int x, y, shownWidth, shownHeight;
        demo.x().geometry(w, &x, &y, &shownWidth, &shownHeight);
        EXPECT_EQ(shownWidth, width);
        EXPECT_EQ(shownHeight, height);
        demo.expectQuitOnEscape(w);
        EXPECT_EQ(demo.process().err(), "");
        return;
    }
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(demo.process().err(), "taravelle: -geometry " + geometry +
                                        ": the GL driver draws at most " +
                                        std::to_string(driver.maxViewportWidth) + "x" +
                                        std::to_string(driver.maxViewportHeight) + " pixels\n");
    EXPECT_TRUE(demo.x().windowsNamed(windowTitle).empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, DriverLimitTest,
                         ::testing::Values(DriverLimitCase{"WidthAtTheLimit", 0, -1},
                                           DriverLimitCase{"WidthOneBeyond", 1, -1},
                                           DriverLimitCase{"HeightAtTheLimit", -1, 0},
                                           DriverLimitCase{"HeightOneBeyond", -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- full screen held up ----------------------------------------------------

// Full screen on the Xvfb, with XF86VidMode played by a stand-in that logs
// each switch the program asks for (fake_vidmode.cpp).
class HeldUpTest : public FaultTest {
  protected:
    std::vector<std::string> scripted(const std::vector<std::string>& alsoPreloaded = {})
    {
        return scriptedModeSwitches(log_, "", alsoPreloaded);
    }
    const TempDir temp_;
    const std::string log_ = temp_.path() + "/switches";
};

// Without its guard (not beside the program, or unable to start), full
// screen says so, and the program itself holds the display's full screen
// for this copy alone: a second copy opens its window, saying only why.
TEST_F(HeldUpTest, WithoutItsGuardFullScreenSaysSoAndStillHoldsTheDisplay)
{
    const std::string exe = demoBeside(nullptr);
    const std::string unguarded =
        "taravelle: the display-mode guard (taravelle-guard) could not start: if the program "
        "ends without putting the display mode back, nothing will\n";
    Demo first(display(), {"--fullscreen"}, scripted(), {}, exe);
    ASSERT_TRUE(waitUntil(20s, [&] { return readFile(log_) == "640x480\n"; }))
        << first.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] {
        return first.process().out().find("Touches") != std::string::npos;
    })) << "in its loop";
    EXPECT_EQ(first.process().err(), unguarded);
    XConnection& x = first.x();
    EXPECT_NE(XGetSelectionOwner(x.get(), XInternAtom(x.get(), "_TARAVELLE_FULL_SCREEN_S0", False)),
              static_cast<Window>(None));

    Demo second(display(), {"--fullscreen"}, scripted(), {}, exe);
    const Window w = second.waitForWindow();
    ASSERT_NE(w, 0u) << "the second copy opens its window; " << second.process().err();
    EXPECT_EQ(second.process().err(), "taravelle: another copy holds full screen on this "
                                      "display; opening the window\n")
        << "one line, the one that matters";
    EXPECT_EQ(readFile(log_), "640x480\n") << "the second copy never switched";
    first.expectQuitOnEscape(); // full screen has the keyboard
    second.expectQuitOnEscape(w);
}

// The loop standing still in full screen (the toolkit or the driver waiting
// for ever; here the frame probe holding the first swap): a signal still
// ends the program, as that signal would, and the guard goes too.
class LoopStandsStillTest : public HeldUpTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoopStandsStillTest, ASignalStillEndsTheProgram)
{
    const int sig = GetParam();
    const std::string mark = uniqueMark();
    const std::string counter = temp_.path() + "/swaps";
    std::vector<std::string> env = scripted({"libframe_probe.so"});
    env.insert(env.end(), {mark, "TARAVELLE_PROBE_COUNTER=" + counter, "TARAVELLE_PROBE_HANG=1"});
    Demo demo(display(), {"--fullscreen"}, env);
    ASSERT_TRUE(waitUntil(20s, [&] { return readFile(log_) == "640x480\n"; }))
        << demo.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] { return !readFile(counter).empty(); }))
        << "the first swap, where the loop stands still";
    demo.process().kill(sig);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "the signal must end the program";
    ASSERT_TRUE(r.signaled) << "exited " << r.exitCode;
    EXPECT_EQ(r.signal, sig);
    EXPECT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Signals, LoopStandsStillTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The loop standing still for a while after a signal: back within the
// second, the program puts the mode back itself, then dies of the signal;
// past it, it dies of the signal at the second and leaves the mode to the
// guard (on Xvfb the program's switches alone are logged). At the second
// itself either, settled.
struct StillCase {
    const char* name;
    int stillMs; // from the signal
    enum { byTheProgram, leftToTheGuard, either } restored;
};

class LoopStandsStillForTest : public HeldUpTest,
                               public ::testing::WithParamInterface<StillCase> {};

TEST_P(LoopStandsStillForTest, TheProgramOrItsGuardPutsTheModeBack)
{
    const StillCase& c = GetParam();
    const std::string mark = uniqueMark();
    const std::string counter = temp_.path() + "/swaps";
    const std::string goOn = temp_.path() + "/go-on";
    std::vector<std::string> env = scripted({"libframe_probe.so"});
    env.insert(env.end(), {mark, "TARAVELLE_PROBE_COUNTER=" + counter, "TARAVELLE_PROBE_HANG=1",
                           "TARAVELLE_PROBE_HANG_UNTIL=" + goOn});
    Demo demo(display(), {"--fullscreen"}, env);
    ASSERT_TRUE(waitUntil(20s, [&] { return readFile(log_) == "640x480\n"; }))
        << demo.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] { return !readFile(counter).empty(); }))
        << "the first swap, where the loop stands still";
    const auto signalled = std::chrono::steady_clock::now();
    demo.process().kill(SIGTERM);
    // The loop goes on after this long, whatever the program does.
    std::this_thread::sleep_until(signalled + std::chrono::milliseconds(c.stillMs));
    writeFile(goOn, "");
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "the signal must end the program";
    ASSERT_TRUE(r.signaled) << "exited " << r.exitCode;
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); })) << "the guard goes";
    const std::string switches = readFile(log_);
    if (c.restored == StillCase::byTheProgram)
        EXPECT_EQ(switches, "640x480\n1024x768\n");
    else if (c.restored == StillCase::leftToTheGuard)
        EXPECT_EQ(switches, "640x480\n");
    else
        EXPECT_TRUE(switches == "640x480\n" || switches == "640x480\n1024x768\n") << switches;
}

INSTANTIATE_TEST_SUITE_P(
    Bound, LoopStandsStillForTest,
    ::testing::Values(StillCase{"BackAfter500ms", 500, StillCase::byTheProgram},
                      StillCase{"BackAfter1000ms", 1000, StillCase::either},
                      StillCase{"BackAfter1500ms", 1500, StillCase::leftToTheGuard}),
    [](const auto& info) { return std::string(info.param.name); });

// A second signal while the loop stands still after the first ends the
// program at once by that signal, leaving the mode to the guard, even
// though the loop goes on right after: the first alone would have let
// the program put the mode back itself.
struct SecondSignalCase {
    const char* name;
    int first, second;
};

class SecondSignalTest : public HeldUpTest,
                         public ::testing::WithParamInterface<SecondSignalCase> {};

TEST_P(SecondSignalTest, EndsTheProgramAtOnce)
{
    const SecondSignalCase& c = GetParam();
    const std::string mark = uniqueMark();
    const std::string counter = temp_.path() + "/swaps";
    const std::string goOn = temp_.path() + "/go-on";
    std::vector<std::string> env = scripted();
    env[0] += ":" + buildDir() + "/libframe_probe.so";
    env.insert(env.end(), {mark, "TARAVELLE_PROBE_COUNTER=" + counter, "TARAVELLE_PROBE_HANG=1",
                           "TARAVELLE_PROBE_HANG_UNTIL=" + goOn});
    Demo demo(display(), {"--fullscreen"}, env);
    ASSERT_TRUE(waitUntil(20s, [&] { return readFile(log_) == "640x480\n"; }))
        << demo.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] { return !readFile(counter).empty(); }))
        << "the first swap, where the loop stands still";
    const pid_t pid = demo.process().pid();
    // Each signal taken before the next: two of a kind pending at once
    // would be one.
    demo.process().kill(c.first);
    ASSERT_TRUE(waitUntil(5s, [&] { return !inSignalSet(pid, "ShdPnd", c.first); }));
    demo.process().kill(c.second);
    ASSERT_TRUE(waitUntil(5s, [&] { return !inSignalSet(pid, "ShdPnd", c.second); }));
    writeFile(goOn, ""); // the loop goes on, well within the second
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "the signal must end the program";
    ASSERT_TRUE(r.signaled) << "exited " << r.exitCode;
    EXPECT_EQ(r.signal, c.second);
    EXPECT_TRUE(waitUntil(5s, [&] { return processesMarked(mark).empty(); })) << "the guard goes";
    EXPECT_EQ(readFile(log_), "640x480\n") << "the mode left to the guard";
}

INSTANTIATE_TEST_SUITE_P(Pairs, SecondSignalTest,
                         ::testing::Values(SecondSignalCase{"IntInt", SIGINT, SIGINT},
                                           SecondSignalCase{"TermInt", SIGTERM, SIGINT},
                                           SecondSignalCase{"IntHup", SIGINT, SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {
// The tests' watch over silent servers (x11.h): a call on the test's own
// connection while another client holds the server grabbed waits for a
// grab shorter than the limit (half of it, longer than the watch waits
// between two probes) and returns with the answer; a grab held
// past it cuts the connection, the call returns without one, and the
// report names the server. The server itself answers again afterwards.
struct GrabCase {
    const char* name;
    std::chrono::milliseconds held; // zero: until the call has returned
    bool cut;
};
const GrabCase grabCases[] = {
    {"ShorterThanTheLimit", 1500ms, false},
    {"PastTheLimit", 0ms, true},
};

class SilentServerTest : public XvfbTest, public ::testing::WithParamInterface<GrabCase> {
  protected:
    static void record(const std::string& what)
    {
        reports().push_back(what);
    }
    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> r;
        return r;
    }
};

TEST_P(SilentServerTest, CallOnAGrabbedServer)
{
    const GrabCase& c = GetParam();
    reports().clear();
    const SilentServerReport report = onSilentServer(record);
    const std::chrono::milliseconds limit = setServerSilenceLimit(3s);
    Display* grabber = XOpenDisplay(display().c_str());
    ASSERT_NE(grabber, nullptr);
    Status answered = 0;
    unsigned width = 0;
    {
        XConnection x(display());
        XGrabServer(grabber);
        XSync(grabber, False);
        std::thread release;
        if (c.held.count() > 0) {
            release = std::thread([&] {
                std::this_thread::sleep_for(c.held);
                XUngrabServer(grabber);
                XFlush(grabber);
            });
        }
        Window root;
        int at;
        unsigned height, border, depth;
        answered = XGetGeometry(x.get(), DefaultRootWindow(x.get()), &root, &at, &at, &width,
                                &height, &border, &depth);
        if (release.joinable())
            release.join();
    }
    XUngrabServer(grabber);
    XCloseDisplay(grabber);
    onSilentServer(report);
    setServerSilenceLimit(limit);

    EXPECT_EQ(answered != 0, !c.cut);
    if (!c.cut) {
        EXPECT_EQ(width, 1024u);
    }
    ASSERT_EQ(reports().size(), c.cut ? 1u : 0u);
    if (c.cut) {
        EXPECT_NE(reports()[0].find("X server " + display() + " gave no answer"), std::string::npos)
            << reports()[0];
    }
    XConnection again(display());
    int x0, y0, w0 = 0, h0 = 0;
    again.geometry(DefaultRootWindow(again.get()), &x0, &y0, &w0, &h0);
    EXPECT_EQ(w0, 1024);
}
INSTANTIATE_TEST_SUITE_P(Grabs, SilentServerTest, ::testing::ValuesIn(grabCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace {
// ---- displays that reset or stay silent ----------------------------------

// A server that resets when its last client leaves, as CI systems start
// Xvfb: every start opens the window, start after start, with no other
// client on the server between them to keep it from resetting.
TEST(ResettingServerTest, StartsEveryTime)
{
    std::string why;
    const std::unique_ptr<XServer> server = XServer::startResettingXvfb(&why);
    ASSERT_TRUE(server) << why;
    const std::string report = expectedReport(driverStrings(server->display()));
    const int starts = 100;
    for (int i = 0; i < starts; ++i) {
        Process p({buildDir() + "/taravelle", "--window"}, {"DISPLAY=" + server->display()});
        ASSERT_TRUE(waitUntil(20s, [&] { return p.out() == report || !p.running(); }))
            << "start " << i;
        ASSERT_EQ(p.out(), report) << "start " << i << ": " << p.err();
        EXPECT_EQ(p.err(), "") << "start " << i;
        const ProcessResult r = p.stop(20s);
        ASSERT_TRUE(r.signaled) << "start " << i << " exited " << r.exitCode;
        EXPECT_EQ(r.signal, SIGTERM);
    }
}

// A display on a TCP port of the loopback (localhost:N) that only listens,
// accepts and says nothing, or passes each connection on to a real server
// after a delay.
class TcpDisplay {
  public:
    enum Kind { listening, accepting, relaying };
    TcpDisplay(Kind kind, const std::string& relayTo = "", std::chrono::milliseconds delay = 0ms)
        : kind_(kind), relayTo_(relayTo), delay_(delay)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // X displays listen on 6000 + their number; one no server uses.
        for (int n = 200; n < 1000 && number_ < 0; ++n) {
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(6000 + n));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                number_ = n;
        }
        listen(listener_, 16);
        if (pipe2(stop_, O_CLOEXEC) != 0)
            stop_[0] = stop_[1] = -1;
        if (kind_ != listening)
            acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~TcpDisplay()
    {
        close(stop_[1]); // every thread's poll sees it
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& t : relays_)
            t.join();
        for (int fd : accepted_)
            close(fd);
        close(stop_[0]);
        close(listener_);
    }
    TcpDisplay(const TcpDisplay&) = delete;
    TcpDisplay& operator=(const TcpDisplay&) = delete;

    bool ready() const
    {
        return number_ >= 0 && stop_[0] >= 0;
    }
    std::string name() const
    {
        return "localhost:" + std::to_string(number_);
    }

  private:
    // Waits for `fd` or the end, up to `ms` (-1: no limit); whether `fd` is ready.
    bool waitFor(int fd, int ms)
    {
        pollfd watched[] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return poll(watched, 2, ms) > 0 && watched[1].revents == 0 && watched[0].revents != 0;
    }
    void acceptAll()
    {
        while (waitFor(listener_, -1)) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            accepted_.push_back(client);
            if (kind_ == relaying)
                relays_.emplace_back([this, client] { relay(client); });
        }
    }
    void relay(int client)
    {
        pollfd end = {stop_[0], POLLIN, 0};
        if (poll(&end, 1, static_cast<int>(delay_.count())) != 0)
            return; // ended before the delay was over
        const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s",
                      relayTo_.c_str() + 1); // ":N"
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd watched[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            char buffer[65536];
            bool open = true;
            while (open && poll(watched, 3, -1) > 0 && watched[2].revents == 0) {
                for (int i = 0; i < 2 && open; ++i) {
                    if (watched[i].revents == 0)
                        continue;
                    const ssize_t n = read(watched[i].fd, buffer, sizeof buffer);
                    // Either end may have gone: no SIGPIPE for the test.
                    open = n > 0 && send(watched[1 - i].fd, buffer, static_cast<size_t>(n),
                                         MSG_NOSIGNAL) == n;
                }
            }
        }
        close(server);
    }

    const Kind kind_;
    const std::string relayTo_; // ":N"
    const std::chrono::milliseconds delay_;
    int listener_ = -1;
    int number_ = -1;
    int stop_[2] = {-1, -1};
    std::thread acceptor_;
    std::vector<std::thread> relays_; // started by the acceptor alone
    std::vector<int> accepted_;
};

// How long the program waits for a display to answer.
const auto displayAnswerLimit = 5000ms;

std::string silentDisplayLine(const std::string& name)
{
    return "taravelle: display '" + name +
           "' did not answer within 5 seconds; set DISPLAY (or -display) to an X display that "
           "runs, or start taravelle from a desktop session\n";
}

// Refused in one line and status 3, with nothing left running.
void expectRefusedAsSilent(const std::string& name)
{
    Process p({buildDir() + "/taravelle", "--window", "-display", name}, {"DISPLAY"});
    const ProcessResult r = p.wait(20s);
    ASSERT_FALSE(r.timedOut) << "it must not hang";
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(p.err(), silentDisplayLine(name));
    EXPECT_EQ(p.out(), "");
    EXPECT_TRUE(waitUntil(5s, [&] { return kill(-p.pid(), 0) != 0; })) << "nothing left running";
}

TEST(SilentDisplayTest, StoppedServer)
{
    std::string why;
    const std::unique_ptr<XServer> server = XServer::startXvfb(&why);
    ASSERT_TRUE(server) << why;
    server->signal(SIGSTOP);
    struct GoOn {
        XServer& server;
        ~GoOn()
        {
            server.signal(SIGCONT);
        }
    } goOn{*server};
    expectRefusedAsSilent(server->display());
}

struct SilentCase {
    const char* name;
    TcpDisplay::Kind kind;
};

class SilentSocketTest : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentSocketTest, RefusedInOneLine)
{
    const TcpDisplay silent(GetParam().kind);
    ASSERT_TRUE(silent.ready());
    expectRefusedAsSilent(silent.name());
}

INSTANTIATE_TEST_SUITE_P(Sockets, SilentSocketTest,
                         ::testing::Values(SilentCase{"OnlyListens", TcpDisplay::listening},
                                           SilentCase{"AcceptsAndSaysNothing",
                                                      TcpDisplay::accepting}),
                         [](const auto& info) { return std::string(info.param.name); });

// A display that answers late: within the limit the program starts, past
// it it is refused. Each connection waits the delay, the toolkit's too.
struct LateCase {
    const char* name;
    std::chrono::milliseconds delay;
    bool starts;
};

class LateDisplayTest : public XvfbTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateDisplayTest, StartsOnlyWithinTheLimit)
{
    const LateCase& c = GetParam();
    const std::string report = expectedReport(driverStrings(display()));
    const TcpDisplay late(TcpDisplay::relaying, display(), c.delay);
    ASSERT_TRUE(late.ready());
    if (!c.starts) {
        expectRefusedAsSilent(late.name());
        return;
    }
    Process p({buildDir() + "/taravelle", "--window", "-display", late.name()}, {"DISPLAY"});
    ASSERT_TRUE(waitUntil(30s, [&] { return p.out() == report || !p.running(); }));
    EXPECT_EQ(p.out(), report) << p.err();
    EXPECT_EQ(p.err(), "");
    const ProcessResult r = p.stop(20s);
    ASSERT_TRUE(r.signaled) << "exited " << r.exitCode;
    EXPECT_EQ(r.signal, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(
    Bound, LateDisplayTest,
    ::testing::Values(LateCase{"AtOnce", 0ms, true},
                      LateCase{"JustWithinTheLimit", displayAnswerLimit - 1500ms, true},
                      LateCase{"JustPastTheLimit", displayAnswerLimit + 1500ms, false}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace {
// ---- -indirect ---------------------------------------------------------------

// -indirect where the X server makes no indirect GL contexts (Xvfb and Xorg
// unless started with +iglx), or where the GL library draws nothing through
// one: one line and status 2, nothing shown; where it does, the cube is
// drawn by the server.
struct IndirectCase {
    const char* name;
    std::vector<std::string> serverOptions;
    bool draws;
};

class IndirectTest : public ::testing::TestWithParam<IndirectCase> {};

// Whether the X server lives through a client's indirect context: Debian
// 13's Xvfb (21.1.16) ends with a segmentation fault in its GLX as one is
// made. Tried with the program itself, on no connection of the test's own,
// which the server's end would take the test process down with.
bool survivesIndirectContext(const std::string& display)
{
    Process p({buildDir() + "/taravelle", "--window", "-indirect", "-display", display},
              {"DISPLAY"});
    waitUntil(20s, [&] { return !p.out().empty() || !p.running(); });
    p.stop(20s);
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool alive = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return alive;
}

TEST_P(IndirectTest, DrawsOrSaysWhy)
{
    const IndirectCase& c = GetParam();
    std::string why;
    const std::unique_ptr<XServer> server =
        XServer::startXvfb(&why, 1024, 768, 24, c.serverOptions);
    ASSERT_TRUE(server) << why;
    if (c.draws && !survivesIndirectContext(server->display()))
        GTEST_SKIP() << "this Xvfb ends when a client makes an indirect context";
    Demo demo(server->display(), {"--window", "-indirect"});
    if (!c.draws) {
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(demo.process().err(),
                  "taravelle: -indirect: display '" + server->display() +
                      "' refuses indirect rendering; start its X server with +iglx, or leave "
                      "-indirect out\n");
        EXPECT_EQ(demo.process().out(), "");
        EXPECT_TRUE(demo.x().windowsNamed(windowTitle).empty());
        return;
    }
    // Whether the GL library draws through an indirect context, asked
    // through one of the test's own.
    const DriverStrings indirect = driverStrings(server->display(), false);
    if (indirect.version.empty()) {
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(demo.process().err(), "taravelle: -indirect: the GL library draws nothing "
                                        "through display '" +
                                            server->display() +
                                            "' indirectly; leave -indirect out\n");
        EXPECT_EQ(demo.process().out(), "");
        return;
    }
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    EXPECT_TRUE(waitUntil(20s, [&] { return census(demo.x().grab(w)).faces > 0; }))
        << "the cube is drawn";
    EXPECT_EQ(demo.process().out(), expectedReport(indirect));
    EXPECT_EQ(demo.process().err(), "");
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(Servers, IndirectTest,
                         ::testing::Values(IndirectCase{"WithoutIndirectGlx", {}, false},
                                           IndirectCase{"StartedWithIglx", {"+iglx"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
