// The start-up question in-process: the real dialog helper on Xvfb answered
// with real keys, the terminal fall-back on a pseudo-terminal, and the
// helper failing. Game mode itself is scripted here (Xvfb cannot switch
// modes); the real switch is tested on the Xorg dummy server.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <pty.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "app/display_mode.h"
#include "app/prompt.h"
#include "app/question.h"
#include "app/startup.h"
#include "app/window_icon.h"
#include "app/x11/linux_question.h"
#include "scene_state/scene_state.h"
#include "support/accessibility.h"
#include "support/demo.h"
#include "support/gl_hooks.h"
#include "support/helper_cases.h"
#include "support/proc.h"
#include "support/redirect.h"
#include "support/scoped_env.h"
#include "support/window_manager.h"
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
        // The box this process starts has a runtime folder of its own and no
        // session bus unless a test gives one; whatever it starts carries the
        // test's mark and ends with the test.
        runtime_.emplace("XDG_RUNTIME_DIR", runtimeDir_.path());
        bus_.emplace("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
        marked_.emplace(markName, mark_.value());
        x_ = std::make_unique<XConnection>(display());
        hooks::scriptedGameMode = true;
        hooks::gameModeEntered = 0;
        hooks::gameModeString.clear();
        hooks::reshapedWidth = hooks::reshapedHeight = 0;
        hooks::timersArmed = 0;
        resetSceneState();
        resetPortState();
    }
    void TearDown() override
    {
        hooks::scriptedGameMode = false;
        // Entering game mode caught these for the program; give them back.
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            std::signal(sig, SIG_DFL);
        x_.reset();
        server_.reset();
        marked_.reset();
        bus_.reset();
        runtime_.reset();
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
    const TempDir runtimeDir_;
    const ProcessMark mark_;
    std::optional<ScopedEnv> runtime_, bus_, marked_;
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
            setupFullScreen(Options{});
            return 0;
        },
        c.keys);

    EXPECT_EQ(fullScreen, c.fullScreen);
    EXPECT_EQ(hooks::gameModeEntered, c.fullScreen ? 1 : 0);
    EXPECT_EQ(hooks::reshapedWidth, c.fullScreen ? 640 : 0) << "the window fits the mode";
    EXPECT_EQ(hooks::reshapedHeight, c.fullScreen ? 480 : 0);
    // In game mode the signals are watched, and the guard (beside the test,
    // as beside the program) in case it ends.
    EXPECT_EQ(hooks::timersArmed, c.fullScreen ? 2 : 0) << "signals and the guard are watched";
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

// Where the box finds its question icon: the system's icon themes as they
// are, or an Adwaita theme of the test's own in their place.
enum class IconTheme {
    system,       // Debian 12's Adwaita, or Debian 13's with AdwaitaLegacy
    symbolicOnly, // Adwaita 46 and later without AdwaitaLegacy
    noQuestion,   // a theme without any question icon
};

struct IconCase {
    const char* name;
    IconTheme theme;
    int size; // of the blue icon's bounding box, in pixels
};

// The system's symbolic question icon: Adwaita 46 and later keep it in
// symbolic/, older releases in scalable/.
std::string symbolicQuestionIcon()
{
    for (const char* dir : {"symbolic", "scalable"}) {
        const std::string path =
            std::string("/usr/share/icons/Adwaita/") + dir + "/status/dialog-question-symbolic.svg";
        if (std::filesystem::exists(path))
            return path;
    }
    return "";
}

// A data folder standing in for the system's: an Adwaita icon theme
// holding only the symbolic question icon, or none; hicolor, which every
// theme falls back to, as the system has it (GTK's own 16-pixel icons come
// with it), and the MIME database, by which GTK loads those.
void makeIconThemes(const std::string& dataDir, IconTheme theme)
{
    namespace fs = std::filesystem;
    const fs::path icons = fs::path(dataDir) / "icons";
    fs::create_directories(icons / "Adwaita/symbolic/status");
    fs::create_directory_symlink("/usr/share/icons/hicolor", icons / "hicolor");
    fs::create_directory_symlink("/usr/share/mime", fs::path(dataDir) / "mime");
    writeFile((icons / "Adwaita/index.theme").string(),
              "[Icon Theme]\nName=Adwaita\nComment=The test's own\nInherits=hicolor\n"
              "Directories=symbolic/status\n\n"
              "[symbolic/status]\nContext=Status\nSize=16\nMinSize=8\nMaxSize=512\n"
              "Type=Scalable\n");
    if (theme == IconTheme::symbolicOnly)
        writeFile((icons / "Adwaita/symbolic/status/dialog-question-symbolic.svg").string(),
                  readFile(symbolicQuestionIcon()));
}

bool bluish(Rgb p)
{
    return p.b > p.r + 60 && p.b > p.g + 20;
}

// Smallest box around the pixels of the question icon's blue, in the box's
// left half (the suggested answer's blue is in the right half, below).
Box blueBox(const Image& img)
{
    return boxAround(part(img, 0, 0, img.width / 2, img.height), bluish);
}

class BoxIconTest : public QuestionTest, public ::testing::WithParamInterface<IconCase> {};

// The box's text, icon and buttons as the desktop's accessibility interface
// reads them from the dialog itself, on a session bus of the test's own;
// the icon's size and colour from its pixels.
TEST_P(BoxIconTest, BoxShowsTheCaptionTextButtonsAndIcon)
{
    const IconCase& c = GetParam();
    std::string why;
    const SessionBus* bus = SessionBus::get(&why);
    ASSERT_TRUE(bus) << why;
    const ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", bus->address());
    const TempDir data;
    std::optional<ScopedEnv> dataDirs, dataHome;
    if (c.theme != IconTheme::system) {
        ASSERT_TRUE(c.theme != IconTheme::symbolicOnly || symbolicQuestionIcon() != "")
            << "Adwaita's symbolic question icon is missing";
        makeIconThemes(data.path(), c.theme);
        dataDirs.emplace("XDG_DATA_DIRS", data.path());
        dataHome.emplace("XDG_DATA_HOME", data.path());
    }
    Asking<bool> asking([] { return askFullScreen(); });
    const Window box = x_->waitForWindow(questionTitle, 20s);
    ASSERT_NE(box, 0u) << "the question box did not appear within 20 s";

    // The caption is the box's title, by which it was found above.
    const std::vector<Accessible> expected = {
        {ATSPI_ROLE_APPLICATION, "taravelle-question"},
        {ATSPI_ROLE_ALERT, "Question"},
        {ATSPI_ROLE_ICON, "Question"},
        {ATSPI_ROLE_LABEL, "Click Yes to go to full screen (Recommended)"},
        {ATSPI_ROLE_PUSH_BUTTON, "No"},
        {ATSPI_ROLE_PUSH_BUTTON, "Yes"}};
    std::vector<Accessible> shown;
    const bool read = waitUntil(20s, [&] {
        shown = accessibleObjects(*bus, questionHelperName);
        return shown == expected;
    });
    std::string seen;
    for (const Accessible& a : shown)
        seen += "\n  " + describe(a);
    EXPECT_TRUE(read) << "the box's accessible objects:" << seen;

    // The icon at dialog size, in its blue, whatever the theme has.
    int width = 0, height = 0;
    const bool drawn = waitUntil(20s, [&] {
        const Box icon = blueBox(x_->grab(box));
        width = icon.maxX < 0 ? 0 : icon.maxX - icon.minX + 1;
        height = icon.maxX < 0 ? 0 : icon.maxY - icon.minY + 1;
        return width == c.size && height == c.size;
    });
    EXPECT_TRUE(drawn) << "the question icon's blue spans " << width << "x" << height
                       << " pixels, not " << c.size << "x" << c.size;
    EXPECT_TRUE(x_->focus(box));
    x_->key("alt+n");
    EXPECT_EQ(asking.get(), std::optional<bool>(false));
}

// Adwaita's full-colour question mark leaves a margin in its 48 pixels; the
// symbolic one and the program's own fill them.
INSTANTIATE_TEST_SUITE_P(IconThemes, BoxIconTest,
                         ::testing::Values(IconCase{"SystemTheme", IconTheme::system, 42},
                                           IconCase{"SymbolicOnly", IconTheme::symbolicOnly, 48},
                                           IconCase{"NoQuestionIcon", IconTheme::noQuestion, 48}),
                         [](const auto& info) { return std::string(info.param.name); });

// Yes, the default answer, is drawn as the suggested one (the theme's
// accent colour), No as an ordinary button; and the box is the program's:
// its class is the desktop entry's id and its icon the program's own.
TEST_F(QuestionTest, BoxSuggestsYesAndIsTheProgramsWindow)
{
    Asking<bool> asking([] { return askFullScreen(); });
    const Window box = x_->waitForWindow(questionTitle, 20s);
    ASSERT_NE(box, 0u) << "the question box did not appear within 20 s";
    // The buttons fill the bottom of a message box: No on the left, Yes on
    // the right.
    int yes = 0, no = 0;
    const bool drawn = waitUntil(20s, [&] {
        const Image img = x_->grab(box);
        const int strip = img.height / 5;
        const auto count = [&](int x) {
            const Image buttons = part(img, x, img.height - strip, img.width / 2, strip);
            return static_cast<int>(
                std::count_if(buttons.pixels.begin(), buttons.pixels.end(), bluish));
        };
        no = count(0);
        yes = count(img.width / 2);
        return yes > img.width / 2 * strip / 2;
    });
    EXPECT_TRUE(drawn) << yes << " accent pixels on Yes";
    EXPECT_EQ(no, 0) << "No is an ordinary button";

    Display* dpy = x_->get();
    EXPECT_EQ(stringsOf(dpy, box, "WM_CLASS"),
              (std::vector<std::string>{questionHelperName, desktopEntryWindowClass()}));
    // Format 32 travels as longs, sign-extended by Xlib: 32 bits a value.
    std::vector<unsigned long> icon = cardinalsOf(dpy, box, "_NET_WM_ICON");
    for (unsigned long& v : icon)
        v &= 0xffffffffUL;
    EXPECT_TRUE(icon == std::vector<unsigned long>(windowIcon, windowIcon + windowIconLength))
        << "the program's icon at every size, pixel for pixel";
    EXPECT_TRUE(x_->focus(box));
    x_->key("alt+n");
    EXPECT_EQ(asking.get(), std::optional<bool>(false));
}

// The box is the program's only window while it is up: task bars and
// pagers list it (no skip hints), as an ordinary top-level window (not a
// dialog, not modal, transient for nothing), bare and under a window
// manager that keeps _NET_WM_STATE itself once the box is mapped.
class BoxInTheTaskBarTest : public QuestionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BoxInTheTaskBarTest, BoxIsAnOrdinaryWindowTaskBarsList)
{
    const bool managed = GetParam();
    std::unique_ptr<WindowManager> manager;
    if (managed) {
        std::string why;
        manager = WindowManager::startOpenbox(display(), &why);
        ASSERT_TRUE(manager) << why;
    }
    Asking<bool> asking([] { return askFullScreen(); });
    const Window box = x_->waitForWindow(questionTitle, 20s);
    ASSERT_NE(box, 0u) << "the question box did not appear within 20 s";
    Display* dpy = x_->get();
    const Window root = DefaultRootWindow(dpy);
    // Settled: shown, and under the window manager listed as its client.
    EXPECT_TRUE(waitUntil(20s, [&] {
        if (!x_->viewable(box))
            return false;
        if (!managed)
            return true;
        int format = 0;
        Atom type;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool listed = false;
        if (XGetWindowProperty(dpy, root, XInternAtom(dpy, "_NET_CLIENT_LIST", False), 0, 1024,
                               False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            const Window* clients = reinterpret_cast<const Window*>(data);
            listed = std::find(clients, clients + count, box) != clients + count;
            XFree(data);
        }
        return listed;
    })) << "the box is shown and, under openbox, in its client list";

    EXPECT_EQ(atomNamesOf(dpy, box, "_NET_WM_STATE"), std::vector<std::string>{});
    EXPECT_EQ(atomNamesOf(dpy, box, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
    Window parent = None;
    EXPECT_FALSE(XGetTransientForHint(dpy, box, &parent)) << "transient for " << parent;
    EXPECT_TRUE(x_->focus(box));
    x_->key("alt+n");
    EXPECT_EQ(asking.get(), std::optional<bool>(false));
}

INSTANTIATE_TEST_SUITE_P(Desktops, BoxInTheTaskBarTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "Bare"; });

// What a test starts ends with the test's mark, also a daemon that left
// its parent's group and session, as an autolaunched session bus does.
TEST(ProcessMarkTest, EndsADaemonThatLeftItsGroup)
{
    const TempDir dir;
    pid_t daemon = 0;
    {
        const ProcessMark mark;
        Process starter(
            {"/usr/bin/dbus-daemon", "--session", "--fork", "--print-pid=1",
             "--address=unix:path=" + dir.path() + "/bus"},
            {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + dir.path(), mark.entry()});
        const ProcessResult r = starter.wait(20s);
        ASSERT_TRUE(r.exited && r.exitCode == 0) << starter.err();
        daemon = static_cast<pid_t>(std::atoi(starter.out().c_str()));
        ASSERT_GT(daemon, 0) << starter.out();
        ASSERT_FALSE(processEnded(daemon));
        // dbus-daemon's parent prints the pid before its child has called
        // setsid: the move is waited for.
        EXPECT_TRUE(waitUntil(10s, [&] { return getpgid(daemon) != starter.pid(); }))
            << "the daemon left the starter's group";
        EXPECT_EQ(processesMarked(mark.entry()), std::vector<pid_t>{daemon});
    }
    EXPECT_TRUE(processEnded(daemon)) << "the daemon outlived its mark";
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
// goes, captured into `printed`; what `f` left unread in the terminal goes
// into `left` when it is given. Nothing may reach standard output.
template <typename F>
auto withTerminal(bool terminal, const std::string& typed, std::string* printed, F f,
                  std::string* left = nullptr)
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
    if (left != nullptr && terminal) {
        // Whole lines only: the terminal hands out what was typed line by line.
        left->clear();
        fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
        char buf[4096];
        for (ssize_t n; (n = read(slave, buf, sizeof buf)) > 0;)
            left->append(buf, static_cast<size_t>(n));
    }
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
        LineCase{"no", "no\n", false}, LineCase{"EnterAlone", "\n", true},
        LineCase{"Nothing", "", false}, LineCase{"OnlyBlanks", "  \n", true},
        LineCase{"EnterAloneCrLf", "\r\n", true}, LineCase{"CrAlone", "\r", false},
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
    EXPECT_EQ(printed, "Click Yes to go to full screen (Recommended) [Y/n] ");
}

INSTANTIATE_TEST_SUITE_P(Typed, TerminalTest,
                         ::testing::Values(LineCase{"Yes", "  Yes \n", true},
                                           LineCase{"EnterIsYes", "\n", true},
                                           LineCase{"No", "n\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A NUL byte anywhere in the line, within the judged start or past it,
// makes it junk.
struct NulLineCase {
    const char* name;
    std::string line;
    bool yes;
};

class NulLineTest : public ::testing::TestWithParam<NulLineCase> {};

TEST_P(NulLineTest, IsNoAnswer)
{
    std::string printed;
    const bool yes = withTerminal(true, GetParam().line, &printed, [] { return askOnTerminal(); });
    EXPECT_EQ(yes, GetParam().yes);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NulLineTest,
    ::testing::Values(
        NulLineCase{"YesThenNulAndJunk", std::string("y\0junk\n", 7), false},
        NulLineCase{"YesThenNul", std::string("yes\0\n", 5), false},
        NulLineCase{"NulThenEnter", std::string("\0\n", 2), false},
        NulLineCase{"YesBlanksAndNulAt63", "y" + std::string(61, ' ') + '\0' + "\n", false},
        NulLineCase{"YesBlanksAndNulAt64", "y" + std::string(62, ' ') + '\0' + "\n", false},
        NulLineCase{"YesBlanksAndNulAt100", "y" + std::string(98, ' ') + '\0' + "\n", false},
        NulLineCase{"YesWithoutNul", "y" + std::string(62, ' ') + "\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A long line (a paste) is taken whole, whatever its length against the
// bounds on the way: the 63 characters judged, stdio's 1024-byte buffer for
// a terminal, the terminal's own 4096-byte line (longer ones are cut there).
// Only its start is judged; the next line stays for the shell.
struct LongLineCase {
    const char* name;
    char first; // then `fill` up to `length` characters, then Enter
    char fill;
    size_t length; // without the Enter
    bool yes;
};

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, IsTakenWholeAndJudgedByItsStart)
{
    const LongLineCase& c = GetParam();
    const std::string line = c.first + std::string(c.length - 1, c.fill) + "\n";
    std::string printed, left;
    const bool yes = withTerminal(
        true, line + "echo next\n", &printed, [] { return askOnTerminal(); }, &left);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(left, "echo next\n") << "what the terminal still holds";
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongLineTest,
                         ::testing::Values(LongLineCase{"No62", 'n', 'x', 62, false},
                                           LongLineCase{"No63", 'n', 'x', 63, false},
                                           LongLineCase{"No64", 'n', 'x', 64, false},
                                           LongLineCase{"YesAndBlanks62", 'y', ' ', 62, true},
                                           LongLineCase{"YesAndBlanks63", 'y', ' ', 63, true},
                                           LongLineCase{"YesAndBlanks64", 'y', ' ', 64, true},
                                           LongLineCase{"YesAndMore", 'y', 'x', 64, false},
                                           LongLineCase{"No1023", 'n', 'x', 1023, false},
                                           LongLineCase{"No1024", 'n', 'x', 1024, false},
                                           LongLineCase{"No1025", 'n', 'x', 1025, false},
                                           LongLineCase{"YesAndBlanks1025", 'y', ' ', 1025, true},
                                           LongLineCase{"No1224", 'n', 'x', 1224, false},
                                           LongLineCase{"No4094", 'n', 'x', 4094, false},
                                           LongLineCase{"No4095", 'n', 'x', 4095, false},
                                           LongLineCase{"No4096", 'n', 'x', 4096, false},
                                           LongLineCase{"No5000", 'n', 'x', 5000, false}),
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
    EXPECT_EQ(printed, "Click Yes to go to full screen (Recommended) [Y/n] ");
    EXPECT_FALSE(withTerminal(false, "", &printed, [] { return askFullScreen(); }));
    EXPECT_EQ(printed, "");
}

} // namespace
