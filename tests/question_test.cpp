// The start-up question in-process: the real dialog helper on Xvfb answered
// with real keys, the terminal fall-back on a pseudo-terminal, and the
// helper failing. Game mode itself is scripted here (Xvfb cannot switch
// modes); the real switch is tested on the Xorg dummy server.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <pty.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "app/linux_question.h"
#include "app/question.h"
#include "app/startup.h"
#include "scene_state/scene_state.h"
#include "support/accessibility.h"
#include "support/demo.h"
#include "support/gl_hooks.h"
#include "support/helper_cases.h"
#include "support/proc.h"
#include "support/redirect.h"
#include "support/window_properties.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
// Ends the question box helpers, real or scripted, among this process's
// children, so that a call waiting for one returns. The fixture's X server
// and session bus are children too: they stay for the rest of the test.
void killChildren()
{
    for (const pid_t pid : childrenOf(getpid())) {
        const std::string name = commandName(pid);
        if (name != "Xvfb" && name != "dbus-daemon")
            kill(pid, SIGKILL);
    }
}

// A call that shows the question box, run on a thread of its own. It never
// outlives the test: if it has not returned when the test is done with it
// (a box that never appeared, or never closed), the helper is killed so it
// returns, and the suite goes on.
template <typename T> class Asking {
  public:
    template <typename F> explicit Asking(F f) : result_(std::async(std::launch::async, f)) {}
    ~Asking()
    {
        if (result_.valid() && result_.wait_for(0s) != std::future_status::ready) {
            killChildren();
            result_.wait();
        }
    }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;

    // The call's result; nothing, and a failure, when it has not returned
    // within `limit`.
    std::optional<T> get(std::chrono::milliseconds limit = 20s)
    {
        if (result_.wait_for(limit) != std::future_status::ready) {
            ADD_FAILURE() << "the question box did not close within " << limit.count() << " ms";
            killChildren();
            result_.wait();
            return std::nullopt;
        }
        return result_.get();
    }

  private:
    std::future<T> result_;
};

class QuestionTest : public XvfbTest {
  protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (HasFatalFailure())
            return;
        setenv("DISPLAY", display().c_str(), 1);
        x_ = std::make_unique<XConnection>(display());
        hooks::scriptedGameMode = true;
        hooks::gameModeEntered = 0;
        hooks::gameModeString.clear();
        hooks::reshapedWidth = hooks::reshapedHeight = 0;
        hooks::timersArmed = 0;
        fullScreen = false;
    }
    void TearDown() override
    {
        hooks::scriptedGameMode = false;
        // Entering game mode caught these for the program; give them back.
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            std::signal(sig, SIG_DFL);
        x_.reset();
        server_.reset();
    }

    // Answers the box shown by `asking` (running on another thread) with
    // `keys`, or with a close request, and waits for `asking` to return.
    template <typename F> void answerWhile(F asking, const std::string& keys)
    {
        Asking<decltype(asking())> call(asking);
        const Window box = x_->waitForWindow(questionTitle, 20s);
        if (box == 0) {
            ADD_FAILURE() << "the question box did not appear within 20 s";
            return;
        }
        if (keys == "close") {
            x_->closeRequest(box);
        } else {
            EXPECT_TRUE(x_->focus(box));
            x_->key(keys);
        }
        call.get();
    }

    std::unique_ptr<XConnection> x_;
};

struct AnswerCase {
    const char* name;
    const char* keys;
    bool modePossible;
    bool fullScreen; // the outcome
    bool modeTested; // the game-mode string was set and tested
};

class SetupFullScreenTest : public QuestionTest,
                            public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SetupFullScreenTest, AnswerGivesTheRightOutcome)
{
    const AnswerCase& c = GetParam();
    hooks::gameModePossible = c.modePossible;
    answerWhile(
        [] {
            setupFullScreen();
            return 0;
        },
        c.keys);

    EXPECT_EQ(fullScreen, c.fullScreen);
    EXPECT_EQ(hooks::gameModeEntered, c.fullScreen ? 1 : 0);
    EXPECT_EQ(hooks::reshapedWidth, c.fullScreen ? 640 : 0) << "the window fits the mode";
    EXPECT_EQ(hooks::reshapedHeight, c.fullScreen ? 480 : 0);
    EXPECT_EQ(hooks::timersArmed, c.fullScreen ? 1 : 0) << "signals are watched in game mode";
    if (c.modeTested) {
        ASSERT_EQ(hooks::gameModeString.size(), 11u);
        EXPECT_STREQ(hooks::gameModeString.data(), "640x480:16");
    } else {
        EXPECT_TRUE(hooks::gameModeString.empty()) << "No never touches game mode";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SetupFullScreenTest,
    ::testing::Values(AnswerCase{"AltY", "alt+y", true, true, true},
                      AnswerCase{"EnterIsYes", "Return", true, true, true},
                      AnswerCase{"AltN", "alt+n", true, false, false},
                      AnswerCase{"EscapeIsNo", "Escape", true, false, false},
                      AnswerCase{"ClosingIsNo", "close", true, false, false},
                      AnswerCase{"SpaceOnDefaultYes", "space", true, true, true},
                      AnswerCase{"KeypadEnterIsYes", "KP_Enter", true, true, true},
                      AnswerCase{"EnterOnNoIsNo", "shift+Tab Return", true, false, false},
                      AnswerCase{"SpaceOnNoIsNo", "shift+Tab space", true, false, false},
                      AnswerCase{"PlainYIsNothingThenAltN", "y n alt+n", true, false, false},
                      AnswerCase{"YesWithoutTheModeFallsBack", "alt+y", false, false, true},
                      AnswerCase{"EnterWithoutTheModeFallsBack", "Return", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The box's text, icon and buttons as the desktop's accessibility interface
// reads them from the dialog itself, on a session bus of the test's own;
// the icon's colour from its pixels.
TEST_F(QuestionTest, BoxShowsTheCaptionTextButtonsAndIcon)
{
    std::string why;
    const std::unique_ptr<SessionBus> bus = SessionBus::start(&why);
    ASSERT_TRUE(bus) << why;
    Asking<bool> asking([] { return askFullScreen(); });
    const Window box = x_->waitForWindow(questionTitle, 20s);
    ASSERT_NE(box, 0u) << "the question box did not appear within 20 s";

    // The caption is the box's title, by which it was found above.
    const std::vector<Accessible> expected = {
        {"application", "taravelle-question"},
        {"alert", "Question"},
        {"icon", "Question"},
        {"label", "Click Yes to go to full screen (Recommended)"},
        {"push button", "No"},
        {"push button", "Yes"}};
    std::vector<Accessible> shown;
    const bool read = waitUntil(20s, [&] {
        shown = accessibleObjects(questionHelperName);
        return shown == expected;
    });
    std::string seen;
    for (const Accessible& a : shown)
        seen += "\n  " + a.role + ": " + a.name;
    EXPECT_TRUE(read) << "the box's accessible objects:" << seen;

    // The blue of the question icon is the only saturated colour the theme
    // draws in a message box.
    Image img;
    int bluish = 0;
    const bool drawn = waitUntil(20s, [&] {
        img = x_->grab(box);
        bluish = 0;
        for (const Rgb& p : img.pixels)
            bluish += p.b > p.r + 60 && p.b > p.g + 20;
        return bluish > 100;
    });
    EXPECT_TRUE(drawn) << bluish << " bluish pixels: the box shows no question icon";
    EXPECT_TRUE(x_->focus(box));
    x_->key("alt+n");
    EXPECT_EQ(asking.get(), std::optional<bool>(false));
}

// ---- the helper failing ---------------------------------------------------

TEST_F(QuestionTest, HelperWithoutADisplayIsUnavailable)
{
    unsetenv("DISPLAY");
    EXPECT_EQ(runQuestionBox((buildDir() + "/" + questionHelperName).c_str()), answerUnavailable);
}

TEST_F(QuestionTest, HelperKilledWhileAskingIsNo)
{
    Asking<QuestionAnswer> asking(
        [] { return runQuestionBox((buildDir() + "/" + questionHelperName).c_str()); });
    const Window box = x_->waitForWindow(questionTitle, 20s);
    ASSERT_NE(box, 0u) << "the question box did not appear within 20 s";
    const std::vector<unsigned long> pids = cardinalsOf(x_->get(), box, "_NET_WM_PID");
    ASSERT_FALSE(pids.empty()) << "the box names its process";
    const pid_t pid = static_cast<pid_t>(pids[0]);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_EQ(asking.get(), std::optional<QuestionAnswer>(answerNo));
    struct stat st;
    EXPECT_NE(stat(("/proc/" + std::to_string(pid)).c_str(), &st), 0) << "the helper is reaped";
}

class HelperScriptTest : public QuestionTest, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(HelperScriptTest, StatusMapsToAnswer)
{
    const TempDir temp;
    const std::string& dir = temp.path();
    const std::string path = dir + "/helper";
    if (GetParam().script != nullptr) {
        writeFile(path, std::string("#!/bin/sh\n") + GetParam().script + "\n");
        chmod(path.c_str(), 0700);
    }
    const QuestionAnswer expected[] = {answerYes, answerNo, answerUnavailable};
    EXPECT_EQ(runQuestionBox(path.c_str()), expected[static_cast<int>(GetParam().answer)]);
}

INSTANTIATE_TEST_SUITE_P(Helpers, HelperScriptTest, ::testing::ValuesIn(helperCases),
                         [](const auto& info) { return helperCaseName(info.param); });

// ---- the terminal fall-back ------------------------------------------------

// Runs `f` with standard input on a pseudo-terminal fed `typed` (or
// /dev/null when `terminal` is false) and standard error, where the prompt
// goes, captured into `printed`. Nothing may reach standard output.
template <typename F>
auto withTerminal(bool terminal, const std::string& typed, std::string* printed, F f)
{
    int master = -1, slave = -1;
    if (terminal) {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        if (!typed.empty())
            EXPECT_EQ(write(master, typed.data(), typed.size()), ssize_t(typed.size()));
        else
            close(master), master = -1; // hang up: reading ends at once
    }
    const int in = terminal ? slave : open("/dev/null", O_RDONLY);
    const TempDir temp;
    const std::string& dir = temp.path();
    const int out = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto result = [&] {
        const Redirection input(0, in), output(1, out), errors(2, err);
        clearerr(stdin);
        return f();
    }();
    clearerr(stdin);
    for (const int fd : {in, out, err, master}) {
        if (fd >= 0)
            close(fd);
    }
    *printed = readFile(dir + "/err");
    EXPECT_EQ(readFile(dir + "/out"), "") << "the prompt goes to standard error";
    return result;
}

// The answer typed at the prompt, read by the parser alone.
struct LineCase {
    const char* name;
    const char* line; // as fgets leaves it
    bool yes;
};

class AnswerLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(AnswerLineTest, ReadsYesOrNo)
{
    EXPECT_EQ(isYes(GetParam().line), GetParam().yes) << "'" << GetParam().line << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AnswerLineTest,
    ::testing::Values(
        LineCase{"y", "y\n", true}, LineCase{"Y", "Y\n", true}, LineCase{"yes", "yes\n", true},
        LineCase{"YES", "YES\n", true}, LineCase{"yEs", "yEs\n", true},
        LineCase{"BlanksAround", " \t Yes \t\n", true}, LineCase{"CrLf", "y\r\n", true},
        LineCase{"NoNewlineAtTheEnd", "yes", true}, LineCase{"n", "n\n", false},
        LineCase{"no", "no\n", false}, LineCase{"EmptyLine", "\n", false},
        LineCase{"Nothing", "", false}, LineCase{"OnlyBlanks", "  \n", false},
        LineCase{"Ye", "ye\n", false}, LineCase{"Yess", "yess\n", false},
        LineCase{"Yellow", "yellow\n", false}, LineCase{"SpaceInside", "y es\n", false},
        LineCase{"TwoWords", "yes please\n", false}, LineCase{"CrInside", "y\rx\n", false},
        LineCase{"LeadingDash", "-y\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The prompt itself, on a real terminal: it is shown on standard error, and
// what is typed there is the answer.
class TerminalTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TerminalTest, AsksOnTheTerminal)
{
    std::string printed;
    const bool yes = withTerminal(true, GetParam().line, &printed, [] { return askOnTerminal(); });
    EXPECT_EQ(yes, GetParam().yes);
    EXPECT_EQ(printed, "Click Yes to go to full screen (Recommended) [y/N] ");
}

INSTANTIATE_TEST_SUITE_P(Typed, TerminalTest,
                         ::testing::Values(LineCase{"Yes", "  Yes \n", true},
                                           LineCase{"No", "n\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalFallbackTest, HungUpTerminalAnswersNo)
{
    std::string printed;
    EXPECT_FALSE(withTerminal(true, "", &printed, [] { return askOnTerminal(); }));
}

TEST(TerminalFallbackTest, WithoutATerminalAnswersNoWithoutAsking)
{
    std::string printed;
    EXPECT_FALSE(withTerminal(false, "", &printed, [] { return askOnTerminal(); }));
    EXPECT_EQ(printed, "");
}

TEST_F(QuestionTest, NoDialogPossibleAsksOnTheTerminal)
{
    unsetenv("DISPLAY"); // the helper cannot open a display
    std::string printed;
    EXPECT_TRUE(withTerminal(true, "y\n", &printed, [] { return askFullScreen(); }));
    EXPECT_EQ(printed, "Click Yes to go to full screen (Recommended) [y/N] ");
    EXPECT_FALSE(withTerminal(false, "", &printed, [] { return askFullScreen(); }));
    EXPECT_EQ(printed, "");
}

} // namespace
