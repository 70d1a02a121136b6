// Faults and bad input on the real binary: the question box failing, the
// display going away, the window closed by the window manager's request,
// and the toolkit's own options given wrongly.
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "support/demo.h"
#include "support/driver.h"
#include "support/helper_cases.h"
#include "support/proc.h"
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
    // status, neither hanging nor crashing.
    void expectEndWithoutTheDisplay(Demo& demo)
    {
        demo.x().close();
        server_->stop();
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_FALSE(r.timedOut) << "no hang when the display goes";
        ASSERT_TRUE(r.exited) << "no crash; signal " << r.signal;
        EXPECT_NE(r.exitCode, 0);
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
        // No display to open.
        BadCommandLineCase{"NoDisplay", {}, {"DISPLAY"}, -1, "failed to open display"},
        BadCommandLineCase{"EmptyDisplay", {}, {"DISPLAY="}, -1, "failed to open display"},
        BadCommandLineCase{"DisplayOptionNamesNoServer",
                           {"-display", ":64999"},
                           {"DISPLAY"},
                           -1,
                           "failed to open display"},
        BadCommandLineCase{
            "DisplayVariableNamesNoServer", {}, {"DISPLAY=:64998"}, -1, "failed to open display"},
        // The toolkit's options given wrongly.
        BadCommandLineCase{
            "DisplayWithoutValue", {"-display"}, {}, -1, "-display parameter must be followed"},
        BadCommandLineCase{
            "DirectAndIndirect", {"-direct", "-indirect"}, {}, -1, "cannot be both specified"},
        BadCommandLineCase{
            "GeometryWithoutValue", {"-geometry"}, {}, -1, "-geometry parameter must be followed"},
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

} // namespace
