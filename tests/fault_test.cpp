// Faults and bad input on the real binary: the question box failing, the
// display going away, the window closed by the window manager's request,
// and the toolkit's own options given wrongly.
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "support/demo.h"
#include "support/driver.h"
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
    // script standing in for the question box), or alone when it is empty.
    std::string demoBeside(const std::string& helper)
    {
        const std::string exe = dir_ + "/taravelle";
        writeFile(exe, readFile(buildDir() + "/taravelle"));
        chmod(exe.c_str(), 0755);
        if (!helper.empty()) {
            const std::string path = dir_ + "/taravelle-question";
            writeFile(path, "#!/bin/sh\n" + helper + "\n");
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

    std::string dir_;
};

TEST_F(FaultTest, QuestionBoxNeverStartingAnswersNo)
{
    expectWindowThenQuit(demoBeside(""));
}

TEST_F(FaultTest, QuestionBoxThatCannotRunAnswersNo)
{
    expectWindowThenQuit(demoBeside("exec /nonexistent/program"));
}

TEST_F(FaultTest, QuestionBoxCrashingAnswersNo)
{
    expectWindowThenQuit(demoBeside("kill -SEGV $$"));
}

TEST_F(FaultTest, QuestionBoxKilledAnswersNo)
{
    expectWindowThenQuit(demoBeside("sleep 0.3; kill -KILL $$"));
}

TEST_F(FaultTest, RealQuestionBoxKilledFromOutsideAnswersNo)
{
    Demo demo(display());
    const Window box = demo.waitForQuestion();
    ASSERT_NE(box, 0u);
    // The box is the demo's only child.
    const std::string children =
        readFile("/proc/" + std::to_string(demo.process().pid()) + "/task/" +
                 std::to_string(demo.process().pid()) + "/children");
    const pid_t helper = std::atoi(children.c_str());
    ASSERT_GT(helper, 0);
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
    std::this_thread::sleep_for(300ms);
    demo.x().close();
    server_->stop();
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "no hang when the display goes";
    ASSERT_TRUE(r.exited) << "no crash; signal " << r.signal;
    EXPECT_NE(r.exitCode, 0);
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
    demo.x().close();
    server_->stop();
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut) << "no hang when the display goes";
    ASSERT_TRUE(r.exited) << "no crash; signal " << r.signal;
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(nothingLeftIn(demo.process().pid()));
}

TEST_F(FaultTest, WindowManagerCloseRequestEndsWithoutFarewell)
{
    const std::string report = expectedReport(driverStrings(display()));
    Demo demo(display());
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u);
    demo.waitForOutput(report.size());
    demo.x().closeRequest(w);
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_FALSE(r.timedOut);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(demo.process().out(), report);
    EXPECT_TRUE(nothingLeftIn(demo.process().pid()));
}

// ---- the toolkit's options given wrongly ----------------------------------

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;             // the toolkit's complaint, or "" when it ignores the option
    bool refusedByTheServer = false; // the X server, not the toolkit, turns it down
};

class BadOptionTest : public FaultTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(BadOptionTest, ToolkitRejectsOrIgnoresIt)
{
    const OptionCase& c = GetParam();
    Demo demo(display(), c.args);
    if (c.refusedByTheServer)
        demo.answer("alt+n"); // the window is made, and refused, after the answer
    if (*c.message != '\0') {
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_FALSE(r.timedOut) << "no hang";
        ASSERT_TRUE(r.exited) << "no crash; signal " << r.signal;
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(demo.process().err().find(c.message), std::string::npos) << demo.process().err();
        if (c.refusedByTheServer)
            EXPECT_EQ(demo.process().out().find("Auteur"), std::string::npos);
        else
            EXPECT_EQ(demo.process().out(), "") << "refused before anything is shown";
        return;
    }
    // Ignored: the demo runs as usual.
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    demo.expectOrdinaryWindow(w);
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(
    Options, BadOptionTest,
    ::testing::Values(
        OptionCase{"DisplayWithoutValue", {"-display"}, "-display parameter must be followed"},
        OptionCase{"DirectAndIndirect", {"-direct", "-indirect"}, "cannot be both specified"},
        OptionCase{"GeometryGarbage", {"-geometry", "garbage"}, ""},
        OptionCase{
            "GeometryTooLargeForTheServer", {"-geometry", "99999x99999+-5+-5"}, "BadValue", true},
        OptionCase{"GeometryWithoutValue", {"-geometry"}, "-geometry parameter must be followed"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
