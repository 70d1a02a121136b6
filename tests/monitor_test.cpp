// Several monitors, on a real Xorg with the dummy driver whose outputs the
// cases arrange: the monitor the user is on (the focused window's, else
// the pointer's, else the primary, else the first: the pointer on another
// X screen of the display is on none of this screen's monitors), and full
// screen of the real binary switching that monitor alone.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <signal.h>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "app/x11/x11_monitor.h"
#include "support/colours.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/grabber.h"
#include "support/monitors.h"
#include "support/proc.h"
#include "support/process.h"
#include "support/window_manager.h"
#include "support/window_properties.h"
#include "support/xorg_test.h"

using namespace std::chrono_literals;

// How GoogleTest shows the monitors' types (found in their namespace).
static void PrintTo(const MonitorPlace& p, std::ostream* out)
{
    *out << p.width << "x" << p.height << "+" << p.x << "+" << p.y;
}

static void PrintTo(const CrtcState& crtc, std::ostream* out)
{
    *out << "CRTC " << crtc.crtc << " " << (crtc.mode.empty() ? "off" : crtc.mode) << " ";
    PrintTo(crtc.place, out);
    for (const std::string& output : crtc.outputs)
        *out << " " << output;
}

static void PrintTo(const ListedMonitor& m, std::ostream* out)
{
    *out << m.name << " ";
    PrintTo(m.place, out);
    *out << (m.primary ? " primary" : "");
}

namespace {
struct Layout {
    const char* name;
    std::vector<MonitorPlace> places; // DUMMY0, DUMMY1...
    int primary;                      // -1: none
    // A second X screen of the display, right of this one: the pointer
    // goes there, and the program runs on the first.
    bool anotherScreen;
};

const Layout sideBySide = {
    "SideBySidePrimaryRight", {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}, 1, false};
const Layout stacked = {"OneAboveTheOther", {{0, 0, 1024, 768}, {0, 768, 800, 600}}, 0, false};
// 800x600 on the left leaves root pixels below it on no monitor (the
// server keeps the pointer off them).
const Layout threeSizes = {"ThreeSizesPrimaryRight",
                           {{0, 0, 800, 600}, {800, 0, 1024, 768}, {1824, 0, 1280, 1024}},
                           2,
                           false};
// The pointer on another screen and the focus on no window of this one:
// the primary, right or left of DUMMY0's monitor, else DUMMY0's (RandR
// lists the primary's CRTC first, then the others in order).
const Layout primaryRightBesideAScreen = {
    "SideBySidePrimaryRightAnotherScreen", {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}, 1, true};
const Layout primaryLeftBesideAScreen = {
    "SideBySidePrimaryLeftAnotherScreen", {{1024, 0, 1024, 768}, {0, 0, 1024, 768}}, 1, true};
const Layout noPrimaryBesideAScreen = {
    "SideBySideNoPrimaryAnotherScreen", {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}, -1, true};

// Where the user is: a focused window's rectangle (none: PointerRoot has
// the focus) and the pointer.
struct Case {
    const char* name;
    const Layout* layout;
    MonitorPlace focused; // width 0: no window
    int pointerX, pointerY;
    int expected;              // the DUMMY output's number
    bool focusedThere = false; // the focused window on the layout's other screen
};

const Case cases[] = {
    {"FocusOnTheRightPointerOnTheLeft", &sideBySide, {1100, 100, 300, 200}, 10, 10, 1},
    {"FocusOnTheLeftPointerOnTheRight", &sideBySide, {100, 100, 300, 200}, 1500, 10, 0},
    {"FocusMostlyOnTheRight", &sideBySide, {900, 100, 300, 200}, 10, 10, 1},
    {"FocusMostlyOnTheLeft", &sideBySide, {800, 100, 300, 200}, 1500, 10, 0},
    {"PointerOnTheLeft", &sideBySide, {}, 10, 10, 0},
    {"PointerOnTheRight", &sideBySide, {}, 2047, 767, 1},
    {"FocusBelow", &stacked, {100, 900, 300, 200}, 10, 10, 1},
    {"FocusAbove", &stacked, {100, 100, 300, 200}, 10, 1000, 0},
    {"PointerBelow", &stacked, {}, 10, 768, 1},
    {"PointerAbove", &stacked, {}, 1000, 767, 0},
    {"FocusOnTheMiddle", &threeSizes, {900, 100, 300, 200}, 10, 10, 1},
    {"FocusOnTheLeftPointerOnTheRight", &threeSizes, {10, 10, 300, 200}, 3000, 1000, 0},
    {"PointerOnTheLeft", &threeSizes, {}, 799, 599, 0},
    {"PointerOnTheRight", &threeSizes, {}, 1824, 1023, 2},
    {"FocusOnNoMonitorPointerOnTheMiddle", &threeSizes, {10, 700, 300, 200}, 900, 700, 1},
    {"PointerThere", &primaryRightBesideAScreen, {}, 512, 384, 1},
    {"FocusOnTheLeftPointerThere", &primaryRightBesideAScreen, {100, 100, 300, 200}, 512, 384, 0},
    {"FocusAndPointerThere", &primaryRightBesideAScreen, {100, 100, 300, 200}, 512, 384, 1, true},
    {"PointerThere", &primaryLeftBesideAScreen, {}, 10, 10, 1},
    {"PointerThere", &noPrimaryBesideAScreen, {}, 1023, 767, 0},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.layout->name << "_" << c.name;
}

// One server for a suite's cases, each arranging its outputs anew, and
// one with two screens for the layouts beside another screen, started for
// the first of them.
template <typename Param> class MonitorsTest : public ::testing::TestWithParam<Param> {
  protected:
    static void SetUpTestSuite()
    {
        startXorgDummyForTest(&server_);
    }
    static void TearDownTestSuite()
    {
        server_.reset();
        twoScreens_.reset();
    }
    // The server for `layout`; null when there is none (the test failed or
    // skipped).
    static XServer* serverFor(const Layout& layout)
    {
        if (!layout.anotherScreen)
            return server_.get();
        if (!twoScreens_)
            startXorgDummyForTest(&twoScreens_, 16, 2);
        return twoScreens_.get();
    }
    static std::unique_ptr<XServer> server_;
    static std::unique_ptr<XServer> twoScreens_;
};
template <typename Param> std::unique_ptr<XServer> MonitorsTest<Param>::server_;
template <typename Param> std::unique_ptr<XServer> MonitorsTest<Param>::twoScreens_;

// What every case begins with: the layout's outputs arranged, every CRTC
// and RandR monitor as they then are, and a connection of the test's own
// that opens its windows (destroyed with it), puts the user on a monitor
// and reads what each monitor shows.
class Scene {
  public:
    explicit Scene(const std::string& display) : display_(display), x_(display) {}
    ~Scene()
    {
        for (const Window w : windows_)
            XDestroyWindow(x_.get(), w);
        XSync(x_.get(), False);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Arranges `layout`'s outputs and reads them back; a fatal failure
    // when the server refuses.
    void arrange(const Layout& layout)
    {
        std::string why;
        ASSERT_TRUE(arrangeMonitors(display_, layout.places, layout.primary, &why)) << why;
        pointerScreen_ = layout.anotherScreen ? 1 : 0;
        readBack();
        ASSERT_EQ(count(), layout.places.size()) << describe(before_);
        for (std::size_t i = 0; i < count(); ++i)
            ASSERT_EQ(place(static_cast<int>(i)), layout.places[i]) << describe(before_);
    }
    // Reads every CRTC and RandR monitor again, as a desktop left them.
    void readBack()
    {
        before_ = crtcStates(display_);
        listedBefore_ = listedMonitors(display_);
    }
    const std::string& display() const
    {
        return display_;
    }
    XConnection& x()
    {
        return x_;
    }
    const std::vector<CrtcState>& before() const
    {
        return before_;
    }
    const std::vector<ListedMonitor>& listedBefore() const
    {
        return listedBefore_;
    }
    // The monitors: the CRTCs that show an output.
    std::size_t count() const
    {
        return static_cast<std::size_t>(
            std::count_if(before_.begin(), before_.end(),
                          [](const CrtcState& crtc) { return !crtc.outputs.empty(); }));
    }
    // DUMMY<output>'s place as read back (a desktop may arrange the
    // outputs its own way); the output after the last is the first.
    MonitorPlace place(int output) const
    {
        const std::string name = "DUMMY" + std::to_string(output % static_cast<int>(count()));
        for (const CrtcState& crtc : before_) {
            if (crtc.outputs == std::vector<std::string>{name})
                return crtc.place;
        }
        return {};
    }
    // The CRTC showing DUMMY<output> alone, 0 when none does.
    unsigned long crtcOf(int output) const
    {
        for (const CrtcState& crtc : before_) {
            if (crtc.outputs == std::vector<std::string>{"DUMMY" + std::to_string(output)})
                return crtc.crtc;
        }
        return 0;
    }
    // A window of the test's own at `p`, in `colour`, mapped, on X screen
    // `screen`; its place is the user's own for a window manager
    // (USPosition). shown() waits for it.
    Window open(const MonitorPlace& p, unsigned long colour, int screen = 0)
    {
        Display* d = x_.get();
        const Window w =
            XCreateSimpleWindow(d, RootWindow(d, screen), p.x, p.y, static_cast<unsigned>(p.width),
                                static_cast<unsigned>(p.height), 0, 0, colour);
        XSizeHints hints = {};
        hints.flags = USPosition | USSize;
        hints.x = p.x;
        hints.y = p.y;
        hints.width = p.width;
        hints.height = p.height;
        XSetWMNormalHints(d, w, &hints);
        XMapWindow(d, w);
        XSync(d, False);
        windows_.push_back(w);
        return w;
    }
    // Whether every window opened is shown, waited for.
    bool shown()
    {
        return waitUntil(10s, [&] {
            for (const Window w : windows_) {
                if (!x_.viewable(w))
                    return false;
            }
            return true;
        });
    }
    // The user there: `focused` has the keyboard (None: PointerRoot), the
    // pointer at (pointerX, pointerY), on the other screen when the layout
    // has one. False when the focus or the pointer never got there.
    [[nodiscard]] bool putUser(Window focused, int pointerX, int pointerY)
    {
        Display* d = x_.get();
        bool held = true;
        if (focused != None)
            held = x_.focus(focused);
        else
            XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
        return movePointer(pointerX, pointerY) && held;
    }
    // Moves the pointer as a user does (XTEST; warped onto another
    // screen), until the server has it there; false when it never is.
    [[nodiscard]] bool movePointer(int pointerX, int pointerY)
    {
        x_.movePointer(pointerX, pointerY, pointerScreen_);
        return waitUntil(5s, [&] {
            Window root = None, child = None;
            int atX = 0, atY = 0, windowX = 0, windowY = 0;
            unsigned int buttons = 0;
            return XQueryPointer(x_.get(), RootWindow(x_.get(), pointerScreen_), &root, &child,
                                 &atX, &atY, &windowX, &windowY, &buttons) &&
                   atX == pointerX && atY == pointerY;
        });
    }
    // The root window's pixels over `p`.
    Image shownOn(const MonitorPlace& p)
    {
        const Image root = x_.grab(DefaultRootWindow(x_.get()));
        return part(root, p.x, p.y, p.width, p.height);
    }
    // What each monitor shows now, DUMMY0 first.
    std::vector<Image> shownOnEach()
    {
        std::vector<Image> shown;
        for (std::size_t i = 0; i < count(); ++i)
            shown.push_back(shownOn(place(static_cast<int>(i))));
        return shown;
    }

  private:
    std::string display_;
    XConnection x_;
    std::vector<CrtcState> before_;
    std::vector<ListedMonitor> listedBefore_;
    std::vector<Window> windows_;
    int pointerScreen_ = 0;
};

using UserMonitorTest = MonitorsTest<Case>;

TEST_P(UserMonitorTest, IsTheFocusedWindowsElseThePointers)
{
    const Case& c = GetParam();
    const XServer* server = serverFor(*c.layout);
    if (server == nullptr)
        GTEST_SKIP() << "no Xorg dummy server";
    Scene scene(server->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(*c.layout));
    const unsigned long expectedCrtc = scene.crtcOf(c.expected);
    ASSERT_NE(expectedCrtc, 0u) << describe(scene.before());

    Window window = None;
    if (c.focused.width > 0) {
        window = scene.open(c.focused, 0, c.focusedThere ? 1 : 0);
        EXPECT_TRUE(scene.shown());
    }
    ASSERT_TRUE(scene.putUser(window, c.pointerX, c.pointerY));

    Display* d = scene.x().get();
    Monitor monitor;
    ASSERT_TRUE(userMonitor(d, &monitor));
    EXPECT_EQ(monitor.crtc, expectedCrtc);
    EXPECT_EQ((MonitorPlace{monitor.x, monitor.y, monitor.width, monitor.height}),
              scene.place(c.expected));
    EXPECT_EQ(monitor.primary, c.expected == c.layout->primary);
    EXPECT_EQ(monitorsOf(d).size(), scene.count());
}

INSTANTIATE_TEST_SUITE_P(Monitors, UserMonitorTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.layout->name) + "_" + info.param.name;
                         });

// ---- full screen on the user's monitor -----------------------------------
// Each layout with the focus, and then the pointer alone, on each monitor.

// How the user's monitor is told; elsewhere: by neither, the focus on no
// window and the pointer on the layout's other screen.
enum class User { focus, pointer, elsewhere };
enum class Ending { escape, term, kill, crash, secondCopy }; // how full screen ends

struct FullScreenCase {
    const char* name;
    const Layout* layout;
    int monitor; // the DUMMY output the user is on
    User user;
    Ending ending;
};

const FullScreenCase fullScreenCases[] = {
    {"FocusOnTheLeftEscape", &sideBySide, 0, User::focus, Ending::escape},
    {"PointerOnTheRightTerm", &sideBySide, 1, User::pointer, Ending::term},
    {"FocusOnTheRightKill", &sideBySide, 1, User::focus, Ending::kill},
    {"PointerOnTheLeftCrash", &sideBySide, 0, User::pointer, Ending::crash},
    {"FocusAboveTerm", &stacked, 0, User::focus, Ending::term},
    {"PointerBelowKill", &stacked, 1, User::pointer, Ending::kill},
    {"FocusOnTheMiddleSecondCopy", &threeSizes, 1, User::focus, Ending::secondCopy},
    {"FocusBelowEscape", &stacked, 1, User::focus, Ending::escape},
    {"PointerAboveSecondCopy", &stacked, 0, User::pointer, Ending::secondCopy},
    {"FocusOnTheRightKill", &threeSizes, 2, User::focus, Ending::kill},
    {"PointerOnTheMiddleEscape", &threeSizes, 1, User::pointer, Ending::escape},
    {"FocusOnTheLeftTerm", &threeSizes, 0, User::focus, Ending::term},
    {"PointerOnTheLeftCrash", &threeSizes, 0, User::pointer, Ending::crash},
    {"FocusBelowCrash", &stacked, 1, User::focus, Ending::crash},
    {"PointerOnTheRightSecondCopy", &threeSizes, 2, User::pointer, Ending::secondCopy},
    {"ElsewhereEscape", &primaryRightBesideAScreen, 1, User::elsewhere, Ending::escape},
    {"ElsewhereEscape", &primaryLeftBesideAScreen, 1, User::elsewhere, Ending::escape},
    {"ElsewhereEscape", &noPrimaryBesideAScreen, 0, User::elsewhere, Ending::escape},
};

void PrintTo(const FullScreenCase& c, std::ostream* out)
{
    *out << c.layout->name << "_" << c.name;
}

// The CRTCs as they should be during full screen on DUMMY<monitor>: that
// one at 640x480 in its place, every other as before.
std::vector<CrtcState> switchedOn(std::vector<CrtcState> crtcs, int monitor)
{
    for (CrtcState& crtc : crtcs) {
        if (crtc.outputs == std::vector<std::string>{"DUMMY" + std::to_string(monitor)}) {
            crtc.mode = "640x480";
            crtc.place.width = 640;
            crtc.place.height = 480;
        }
    }
    return crtcs;
}

// Windows of the test's own: one filling each monitor but the user's, in
// colours of their own, and one on the user's, its "terminal".
Window openDesktop(Scene& scene, int monitor)
{
    Display* d = scene.x().get();
    const unsigned long colours[] = {0x1234, 0x8421, 0xf0f0};
    Window terminal = None;
    for (std::size_t i = 0; i < scene.count(); ++i) {
        MonitorPlace p = scene.place(static_cast<int>(i));
        if (static_cast<int>(i) == monitor) {
            p = {p.x + 100, p.y + 100, 300, 200};
            terminal = scene.open(p, WhitePixel(d, DefaultScreen(d)));
        } else {
            scene.open(p, colours[i % 3]);
        }
    }
    return terminal;
}

// The guard of the demo started with `mark`, 0 when none runs.
pid_t guardOf(const ProcessMark& mark)
{
    for (const pid_t pid : processesMarked(mark.entry())) {
        if (commandName(pid) == "taravelle-guard")
            return pid;
    }
    return 0;
}

// The demo asked for full screen, carrying `mark`; no core file from a
// crash that `ending` asks for.
std::unique_ptr<Demo> startFullScreen(Scene& scene, const ProcessMark& mark, Ending ending)
{
    const std::vector<std::string> noCore = {"/bin/sh", "-c", "ulimit -c 0; exec \"$0\" \"$@\""};
    return std::make_unique<Demo>(scene.display(), std::vector<std::string>{"--fullscreen"},
                                  std::vector<std::string>{mark.entry()},
                                  ending == Ending::crash ? noCore : std::vector<std::string>{});
}

// Where `now` differs from `before`, of the same size: how many pixels, in
// what box; "" when nowhere.
std::string changedPixels(const Image& before, const Image& now)
{
    int changed = 0;
    Box box = {before.width, before.height, -1, -1};
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            if (before.at(x, y) == now.at(x, y))
                continue;
            ++changed;
            box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x),
                   std::max(box.maxY, y)};
        }
    }
    if (changed == 0)
        return "";
    return std::to_string(changed) + " pixels from " + std::to_string(box.minX) + "," +
           std::to_string(box.minY) + " to " + std::to_string(box.maxX) + "," +
           std::to_string(box.maxY);
}

// Full screen settled on DUMMY<monitor>: that monitor alone switched, the
// report out, the cube filling its 640x480 and turning about its centre,
// every other monitor showing what it showed (`others`, each monitor's
// picture before), and no ordinary window.
void expectFullScreenOn(Scene& scene, Demo& demo, int monitor, const std::vector<Image>& others,
                        bool managed = false)
{
    const std::string& display = scene.display();
    const std::vector<CrtcState> during = switchedOn(scene.before(), monitor);
    ASSERT_TRUE(waitUntil(20s, [&] { return crtcStates(display) == during; }))
        << describe(crtcStates(display)) << demo.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] {
        return demo.process().out().find("Touches") != std::string::npos;
    })) << demo.process().err();

    const MonitorPlace user = scene.place(monitor);
    Image shown;
    Box box = {};
    EXPECT_TRUE(waitUntil(20s,
                          [&] {
                              shown = scene.shownOn({user.x, user.y, 640, 480});
                              box = boxAroundDrawn(shown, black);
                              const Census census_ = census(shown);
                              // A window manager may still be moving the
                              // window into place: judged once centred.
                              return box.maxX >= 0 && census_.other == 0 &&
                                     std::abs((box.minX + box.maxX) / 2.0 - 320.0) <= 40.0 &&
                                     std::abs((box.minY + box.maxY) / 2.0 - 240.0) <= 40.0;
                          }))
        << "the cube alone, drawn on the monitor; box " << box.minX << "," << box.minY << " "
        << box.maxX << "," << box.maxY;
    EXPECT_NEAR((box.minX + box.maxX) / 2.0, 320.0, 40.0);
    EXPECT_NEAR((box.minY + box.maxY) / 2.0, 240.0, 40.0);
    EXPECT_LT(box.maxY - box.minY, 480 - 40) << "the cube fits in the view";
    // A compositor may repaint the other monitors as the window goes full
    // screen: judged once that has settled.
    for (std::size_t i = 0; i < scene.count(); ++i) {
        if (static_cast<int>(i) == monitor)
            continue;
        std::string changed;
        EXPECT_TRUE(waitUntil(10s,
                              [&] {
                                  changed = changedPixels(
                                      others[i], scene.shownOn(scene.place(static_cast<int>(i))));
                                  return changed.empty();
                              }))
            << "DUMMY" << i << " shows what it showed; changed: " << changed;
    }
    std::vector<Window> ordinary = ordinaryWindowsNamed(scene.x(), windowTitle);
    if (!managed) {
        EXPECT_TRUE(ordinary.empty()) << "no ordinary window";
        return;
    }
    // The one window, made full screen on that monitor by the window manager
    // (which may take it on a moment after it is drawn).
    ASSERT_TRUE(waitUntil(10s,
                          [&] {
                              ordinary = ordinaryWindowsNamed(scene.x(), windowTitle);
                              return ordinary.size() == 1;
                          }))
        << ordinary.size() << " ordinary windows";
    const std::vector<std::string> states =
        atomNamesOf(scene.x().get(), ordinary[0], "_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN"), states.end());
    int x = 0, y = 0, width = 0, height = 0;
    scene.x().geometry(ordinary[0], &x, &y, &width, &height);
    EXPECT_EQ((MonitorPlace{x, y, width, height}), (MonitorPlace{user.x, user.y, 640, 480}));
}

// Ends full screen on DUMMY<monitor> the `ending` way, with what each way
// shows on its own.
void endFullScreen(Scene& scene, Demo& demo, const ProcessMark& mark, Ending ending, int monitor)
{
    const std::string& display = scene.display();
    switch (ending) {
    case Ending::escape:
    case Ending::term: {
        // The program puts the mode back itself: its guard, stopped, could
        // not.
        const pid_t guard = guardOf(mark);
        ASSERT_GT(guard, 0) << "a guard runs";
        kill(guard, SIGSTOP);
        if (ending == Ending::escape)
            scene.x().key("Escape"); // full screen has the keyboard
        else
            demo.process().kill(SIGTERM);
        const ProcessResult r = demo.process().wait(20s);
        EXPECT_EQ(crtcStates(display), scene.before()) << "put back by the program";
        kill(guard, SIGCONT);
        if (ending == Ending::escape) {
            EXPECT_TRUE(r.exited && r.exitCode == 1) << r.exitCode << " " << r.signal;
            EXPECT_NE(demo.process().out().find(farewell), std::string::npos);
        } else {
            EXPECT_TRUE(r.signaled && r.signal == SIGTERM) << r.exitCode << " " << r.signal;
        }
        break;
    }
    case Ending::kill:
    case Ending::crash: { // the guard puts the mode back
        demo.process().kill(ending == Ending::kill ? SIGKILL : SIGSEGV);
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_FALSE(r.timedOut) << "the program must end";
        // The sanitizers' build reports a crash and exits instead.
        if (ending == Ending::kill) {
            EXPECT_TRUE(r.signaled && r.signal == SIGKILL) << r.exitCode << " " << r.signal;
        }
        break;
    }
    case Ending::secondCopy: {
        Demo second(display, {"--fullscreen"});
        const Window window = second.waitForWindow();
        ASSERT_NE(window, 0u) << "the second copy opens its window; " << second.process().err();
        EXPECT_EQ(
            second.process().err(),
            "taravelle: another copy holds full screen on this display; opening the window\n");
        EXPECT_EQ(crtcStates(display), switchedOn(scene.before(), monitor))
            << "the second copy switches nothing";
        second.process().kill(SIGTERM);
        ASSERT_FALSE(second.process().wait(20s).timedOut);
        demo.expectQuitOnEscape();
        break;
    }
    }
}

// Put back by the program itself, or by its guard after SIGKILL: as it
// was, to every CRTC's mode, place and outputs, and the monitors RandR
// lists; `terminal` (None: no window had it) has the keyboard again.
void expectPutBack(Scene& scene, Window terminal)
{
    const std::string& display = scene.display();
    EXPECT_TRUE(waitUntil(20s, [&] { return crtcStates(display) == scene.before(); }))
        << describe(crtcStates(display));
    EXPECT_EQ(listedMonitors(display), scene.listedBefore());
    if (terminal != None) {
        Window focused = None;
        int revertTo = 0;
        EXPECT_TRUE(waitUntil(10s, [&] {
            XGetInputFocus(scene.x().get(), &focused, &revertTo);
            return focused == terminal;
        })) << "the terminal has the keyboard again";
    }
}

using FullScreenOnMonitorTest = MonitorsTest<FullScreenCase>;

TEST_P(FullScreenOnMonitorTest, SwitchesThatMonitorAloneAndPutsItBack)
{
    const FullScreenCase& c = GetParam();
    const XServer* server = serverFor(*c.layout);
    if (server == nullptr)
        GTEST_SKIP() << "no Xorg dummy server";
    Scene scene(server->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(*c.layout));
    // The pointer on the user's monitor, or on the next one when the focus
    // tells, or in the middle of the other screen (1024x768).
    const MonitorPlace pointed = c.user == User::elsewhere ? MonitorPlace{0, 0, 1024, 768}
                                 : c.user == User::pointer ? scene.place(c.monitor)
                                                           : scene.place(c.monitor + 1);

    const Window terminal = openDesktop(scene, c.monitor);
    ASSERT_TRUE(scene.shown());
    ASSERT_TRUE(scene.putUser(c.user == User::focus ? terminal : None,
                              pointed.x + pointed.width / 2, pointed.y + pointed.height / 2));
    const std::vector<Image> others = scene.shownOnEach();

    const ProcessMark mark;
    const std::unique_ptr<Demo> demo = startFullScreen(scene, mark, c.ending);
    ASSERT_NO_FATAL_FAILURE(expectFullScreenOn(scene, *demo, c.monitor, others));
    ASSERT_NO_FATAL_FAILURE(endFullScreen(scene, *demo, mark, c.ending, c.monitor));
    expectPutBack(scene, c.user == User::focus ? terminal : None);
}

INSTANTIATE_TEST_SUITE_P(Monitors, FullScreenOnMonitorTest, ::testing::ValuesIn(fullScreenCases),
                         [](const ::testing::TestParamInfo<FullScreenCase>& info) {
                             return std::string(info.param.layout->name) + "_" + info.param.name;
                         });

// ---- under a window manager ----------------------------------------------
// The same with a real window manager, started once the outputs are
// arranged as a desktop starts on the user's monitors: the terminal the
// user starts the program from is the window manager's to frame and place
// (i3 tiles it on the focused output), and it gives the keyboard as a pager
// asks. KWin, mutter and marco composite: there the full-screen window is
// one the window manager makes full screen (mutter shadows an unmanaged one
// onto the monitor beside it).

enum class Manager { openbox, fluxbox, i3, kwin, mutter, marco };

const char* managerName(Manager m)
{
    switch (m) {
    case Manager::openbox:
        return "Openbox";
    case Manager::fluxbox:
        return "Fluxbox";
    case Manager::i3:
        return "I3";
    case Manager::kwin:
        return "KWin";
    case Manager::mutter:
        return "Mutter";
    case Manager::marco:
        return "Marco";
    }
    return "";
}

std::unique_ptr<WindowManager> startManager(Manager m, const std::string& display, std::string* why)
{
    switch (m) {
    case Manager::openbox:
        return WindowManager::startOpenbox(display, why);
    case Manager::fluxbox:
        return WindowManager::startFluxbox(display, why);
    case Manager::i3:
        return WindowManager::startI3(display, why);
    case Manager::kwin:
        return WindowManager::startKWin(display, why);
    case Manager::mutter:
        return WindowManager::startMutter(display, why);
    case Manager::marco:
        return WindowManager::startMarco(display, why);
    }
    return nullptr;
}

struct ManagedCase {
    const char* name;
    Manager manager;
    const Layout* layout;
    int monitor;   // the DUMMY output the user is on
    User user;     // focus: the terminal there has the keyboard
    int pointerOn; // the DUMMY output with the pointer
    Ending ending;
};

// The pointer elsewhere than the focus where the window manager leaves the
// focus where it is; i3's follows the pointer from one output to another.
const ManagedCase managedCases[] = {
    {"FocusOnTheRightEscape", Manager::openbox, &sideBySide, 1, User::focus, 0, Ending::escape},
    {"PointerBelowSecondCopy", Manager::openbox, &stacked, 1, User::pointer, 1, Ending::secondCopy},
    {"PointerOnTheLeftEscape", Manager::fluxbox, &sideBySide, 0, User::pointer, 0, Ending::escape},
    {"FocusOnTheRightKill", Manager::fluxbox, &threeSizes, 2, User::focus, 0, Ending::kill},
    {"FocusOnTheRightEscape", Manager::i3, &sideBySide, 1, User::focus, 1, Ending::escape},
    {"PointerOnTheMiddleTerm", Manager::i3, &threeSizes, 1, User::pointer, 1, Ending::term},
    {"PointerOnTheLeftEscape", Manager::kwin, &sideBySide, 0, User::pointer, 0, Ending::escape},
    {"FocusBelowTerm", Manager::kwin, &stacked, 1, User::focus, 0, Ending::term},
    // mutter lays the outputs out its own way, the primary first.
    {"FocusOnThePrimaryEscape", Manager::mutter, &sideBySide, 1, User::focus, 0, Ending::escape},
    {"FocusInTheMiddleEscape", Manager::mutter, &sideBySide, 0, User::focus, 1, Ending::escape},
    {"PointerOnTheRightCrash", Manager::mutter, &threeSizes, 1, User::pointer, 1, Ending::crash},
    {"FocusOnTheRightEscape", Manager::marco, &sideBySide, 1, User::focus, 0, Ending::escape},
    {"PointerOnTheMiddleCrash", Manager::marco, &threeSizes, 1, User::pointer, 1, Ending::crash},
    {"FocusBelowTerm", Manager::marco, &stacked, 1, User::focus, 0, Ending::term},
};

std::string managedCaseName(const ManagedCase& c)
{
    return std::string(managerName(c.manager)) + "_" + c.layout->name + "_" + c.name;
}

void PrintTo(const ManagedCase& c, std::ostream* out)
{
    *out << managedCaseName(c);
}

class ManagedMonitorTest : public MonitorsTest<ManagedCase> {
  protected:
    void SetUp() override
    {
        if (!server_)
            GTEST_SKIP() << "no Xorg dummy server";
        const ManagedCase& c = GetParam();
        scene_ = std::make_unique<Scene>(server_->display());
        ASSERT_NO_FATAL_FAILURE(scene_->arrange(*c.layout));
        std::string why;
        wm_ = startManager(c.manager, server_->display(), &why);
        ASSERT_TRUE(wm_) << why;
        // The desktop's monitors as the window manager leaves them.
        scene_->readBack();
        ASSERT_EQ(scene_->before(), crtcStates(server_->display()));
    }
    void TearDown() override
    {
        scene_.reset();
        wm_.reset();
    }
    // Puts the user on the case's monitor: the pointer there, or on
    // another, and the terminal there given the keyboard. The terminal,
    // None in a pointer case.
    Window putUser()
    {
        const ManagedCase& c = GetParam();
        Scene& scene = *scene_;
        const MonitorPlace pointed = scene.place(c.pointerOn);
        EXPECT_TRUE(
            scene.movePointer(pointed.x + pointed.width / 2, pointed.y + pointed.height / 2));
        if (c.user == User::pointer)
            return None;
        const MonitorPlace user = scene.place(c.monitor);
        EXPECT_TRUE(wm_->openNextOn("DUMMY" + std::to_string(c.monitor)));
        Display* d = scene.x().get();
        const Window terminal =
            scene.open({user.x + 100, user.y + 100, 300, 200}, WhitePixel(d, DefaultScreen(d)));
        EXPECT_TRUE(scene.shown());
        activate(d, terminal);
        Window focused = None;
        int revertTo = 0;
        EXPECT_TRUE(waitUntil(10s,
                              [&] {
                                  XGetInputFocus(d, &focused, &revertTo);
                                  return focused == terminal;
                              }))
            << "the window manager gives the terminal the keyboard " << std::hex << focused << " "
            << terminal << " " << scene.x().frameOf(terminal);
        return terminal;
    }
    // Every monitor's picture once the window manager has drawn the
    // desktop and it holds still. A compositor draws its first frame a
    // while after it takes windows on, showing the bare root until then,
    // and may fade a new window in: an unmanaged window of the test's own
    // in a corner of each monitor, seen on every one and then gone, tells
    // that it draws.
    std::vector<Image> settledPictures()
    {
        Display* d = scene_->x().get();
        const int side = 16;
        XColor colour = {};
        colour.red = colour.blue = 0xffff; // magenta, at the server's depth
        XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &colour);
        std::vector<Window> probes;
        for (std::size_t i = 0; i < scene_->count(); ++i) {
            const MonitorPlace p = scene_->place(static_cast<int>(i));
            XSetWindowAttributes attributes = {};
            attributes.override_redirect = True;
            attributes.background_pixel = colour.pixel;
            probes.push_back(XCreateWindow(d, DefaultRootWindow(d), p.x, p.y, side, side, 0,
                                           CopyFromParent, InputOutput, CopyFromParent,
                                           CWOverrideRedirect | CWBackPixel, &attributes));
            XMapWindow(d, probes.back());
        }
        XSync(d, False);
        // Whether every monitor's corner shows the probe's colour, or none.
        const auto probed = [&](const std::vector<Image>& shown, bool there) {
            for (const Image& monitor : shown) {
                if ((monitor.at(side / 2, side / 2) == magenta) != there)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(waitUntil(10s, [&] { return probed(scene_->shownOnEach(), true); }))
            << "the probes drawn on every monitor";
        for (const Window w : probes)
            XDestroyWindow(d, w);
        XSync(d, False);
        std::vector<Image> last = scene_->shownOnEach();
        std::vector<Image> now;
        EXPECT_TRUE(waitUntil(10s, [&] {
            now = scene_->shownOnEach();
            bool same = probed(now, false);
            for (std::size_t i = 0; i < now.size(); ++i)
                same = same && now[i].pixels == last[i].pixels;
            last = now;
            return same;
        })) << "the desktop holds still, the probes gone";
        return now;
    }
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<WindowManager> wm_;
};

TEST_P(ManagedMonitorTest, TheWindowOpensOnTheUsersMonitor)
{
    const ManagedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(putUser());
    Demo demo(scene_->display(), {"--window"});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    const MonitorPlace user = scene_->place(c.monitor);
    // Its frame, as the window manager tells its borders
    // (_NET_FRAME_EXTENTS: mutter's frame window is larger, with invisible
    // borders), inside the user's monitor; its corner 100 pixels from the
    // monitor's but where i3 tiles it.
    int x = 0, y = 0, width = 0, height = 0, clientWidth = 0, clientHeight = 0;
    const auto placed = [&] {
        demo.x().geometry(w, &x, &y, &clientWidth, &clientHeight);
        std::vector<unsigned long> extents =
            cardinalsOf(demo.x().get(), w, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
        if (extents.size() != 4) { // i3 tells none: its frame window's
            int frameWidth = 0, frameHeight = 0, frameX = 0, frameY = 0;
            demo.x().geometry(demo.x().frameOf(w), &frameX, &frameY, &frameWidth, &frameHeight);
            extents = {static_cast<unsigned long>(x - frameX),
                       static_cast<unsigned long>(frameX + frameWidth - x - clientWidth),
                       static_cast<unsigned long>(y - frameY),
                       static_cast<unsigned long>(frameY + frameHeight - y - clientHeight)};
        }
        x -= static_cast<int>(extents[0]);
        y -= static_cast<int>(extents[2]);
        width = clientWidth + static_cast<int>(extents[0] + extents[1]);
        height = clientHeight + static_cast<int>(extents[2] + extents[3]);
        const bool inside = x >= user.x && y >= user.y && x + width <= user.x + user.width &&
                            y + height <= user.y + user.height;
        return inside && (c.manager == Manager::i3 || (x == user.x + 100 && y == user.y + 100 &&
                                                       clientWidth == 350 && clientHeight == 350));
    };
    EXPECT_TRUE(waitUntil(10s, placed)) << "frame " << width << "x" << height << "+" << x << "+"
                                        << y << " around " << clientWidth << "x" << clientHeight;
    EXPECT_EQ(crtcStates(scene_->display()), scene_->before())
        << describe(crtcStates(scene_->display()));
    demo.expectQuitOnEscape(w);
}

TEST_P(ManagedMonitorTest, FullScreenSwitchesThatMonitorAloneAndPutsItBack)
{
    const ManagedCase& c = GetParam();
    Window terminal = None;
    ASSERT_NO_FATAL_FAILURE(terminal = putUser());
    const std::vector<Image> others = settledPictures();
    const ProcessMark mark;
    const std::unique_ptr<Demo> demo = startFullScreen(*scene_, mark, c.ending);
    ASSERT_NO_FATAL_FAILURE(
        expectFullScreenOn(*scene_, *demo, c.monitor, others, wm_->composites()));
    ASSERT_NO_FATAL_FAILURE(endFullScreen(*scene_, *demo, mark, c.ending, c.monitor));
    expectPutBack(*scene_, terminal);
}

INSTANTIATE_TEST_SUITE_P(Monitors, ManagedMonitorTest, ::testing::ValuesIn(managedCases),
                         [](const ::testing::TestParamInfo<ManagedCase>& info) {
                             return managedCaseName(info.param);
                         });

// ---- a compositing manager slow to fill the monitor ----------------------
// Under a compositing manager the full-screen window is the window
// manager's to put over the user's monitor, waited for as long as other
// programs' grabs are (grabWaitMs). A stand-in of the tests' own
// (tests/support/stand_in_manager.cpp) that shows it elsewhere or shorter,
// or fills the monitor only once the program has put its mode back: the
// mode is not there, and the ordinary window opens on the user's monitor,
// silently, with every CRTC as before. One that fills it late within the
// wait, or at its end (the server held until after the program's deadline,
// its last look then seeing it filled): full screen, which Escape ends.
struct SlowFillCase {
    const char* name;
    const char* how; // the stand-in's
    const Layout* layout;
    int monitor;     // the DUMMY output the user is on
    bool fullScreen; // whether the monitor is filled in time
};

const SlowFillCase slowFillCases[] = {
    {"BelowItsCornerOnTheLeft", "lower", &sideBySide, 0, false},
    {"BelowItsCornerBelow", "lower", &stacked, 1, false},
    {"ShorterOnTheRight", "shorter", &sideBySide, 1, false},
    {"FilledWithinTheWaitOnTheRight", "onWord", &sideBySide, 1, true},
    {"FilledWithinTheWaitBelow", "onWord", &stacked, 1, true},
    {"FilledAtTheWaitsEndOnTheLeft", "atWaitsEnd", &sideBySide, 0, true},
    {"FilledAfterTheWaitOnTheRight", "afterCrtcChange", &sideBySide, 1, false},
    {"FilledAfterTheWaitAbove", "afterCrtcChange", &stacked, 0, false},
};

void PrintTo(const SlowFillCase& c, std::ostream* out)
{
    *out << c.layout->name << "_" << c.name;
}

// How far below its corner the stand-in first shows a full-screen window.
const int standInTitleBar = 24;

using SlowFillTest = MonitorsTest<SlowFillCase>;

TEST_P(SlowFillTest, FullScreenOnlyWhenTheMonitorIsFilledByTheWaitsEnd)
{
    if (!server_)
        GTEST_SKIP() << "no Xorg dummy server";
    const SlowFillCase& c = GetParam();
    Scene scene(server_->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(*c.layout));
    const std::string& display = scene.display();
    const std::string report = expectedReport(driverStrings(display));
    Display* d = scene.x().get();
    const Window root = DefaultRootWindow(d);
    const Atom word = XInternAtom(d, "_STAND_IN_FILL", False);
    XDeleteProperty(d, root, word);
    XSync(d, False);
    Process manager({buildDir() + "/stand_in_manager", c.how}, {"DISPLAY=" + display});
    ASSERT_TRUE(waitUntil(10s, [&] { return compositing(d); })) << manager.err();
    const Window terminal = openDesktop(scene, c.monitor);
    ASSERT_TRUE(scene.shown());
    const MonitorPlace user = scene.place(c.monitor);
    ASSERT_TRUE(scene.putUser(terminal, user.x + user.width / 2, user.y + user.height / 2));
    const std::vector<Image> others = scene.shownOnEach();

    const ProcessMark mark;
    const std::unique_ptr<Demo> demo = startFullScreen(scene, mark, Ending::escape);
    if (std::string(c.how) == "onWord") {
        // Seen where the window manager first shows it, then filled.
        const MonitorPlace first = {user.x, user.y + standInTitleBar, 640, 480};
        MonitorPlace at;
        ASSERT_TRUE(waitUntil(20s,
                              [&] {
                                  for (const Window w :
                                       ordinaryWindowsNamed(scene.x(), windowTitle)) {
                                      scene.x().geometry(w, &at.x, &at.y, &at.width, &at.height);
                                      if (scene.x().viewable(w) && at == first)
                                          return true;
                                  }
                                  return false;
                              }))
            << at.width << "x" << at.height << "+" << at.x << "+" << at.y << " "
            << demo->process().err();
        const unsigned long yes = 1;
        XChangeProperty(d, root, word, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&yes), 1);
        XSync(d, False);
    }
    if (c.fullScreen) {
        ASSERT_NO_FATAL_FAILURE(expectFullScreenOn(scene, *demo, c.monitor, others, true));
        EXPECT_EQ(demo->process().err(), "");
        EXPECT_EQ(demo->process().out(), report);
        ASSERT_NO_FATAL_FAILURE(endFullScreen(scene, *demo, mark, Ending::escape, c.monitor));
        expectPutBack(scene, terminal);
        EXPECT_EQ(demo->process().out(), report + farewell);
        XDeleteProperty(d, root, word);
        return;
    }
    // The program puts the mode back itself: its guard, stopped while the
    // program waits for the window manager, could not.
    const std::vector<CrtcState> during = switchedOn(scene.before(), c.monitor);
    ASSERT_TRUE(waitUntil(20s, [&] { return crtcStates(display) == during; }))
        << describe(crtcStates(display)) << demo->process().err();
    const pid_t guard = guardOf(mark);
    ASSERT_GT(guard, 0) << "a guard runs";
    kill(guard, SIGSTOP);
    // The ordinary window alone, once the program has told the driver's
    // strings: the full-screen one is gone by then.
    Window window = None;
    MonitorPlace shown;
    ASSERT_TRUE(waitUntil(20s,
                          [&] {
                              const std::vector<Window> named = scene.x().windowsNamed(windowTitle);
                              if (named.size() != 1 || !scene.x().viewable(named[0]) ||
                                  cardinalsOf(d, named[0], "_NET_WM_PID").empty() ||
                                  demo->process().out().size() < report.size())
                                  return false;
                              window = named[0];
                              scene.x().geometry(window, &shown.x, &shown.y, &shown.width,
                                                 &shown.height);
                              return true;
                          }))
        << scene.x().windowsNamed(windowTitle).size() << " windows; " << demo->process().err();
    EXPECT_EQ(crtcStates(display), scene.before()) << "put back by the program";
    EXPECT_EQ(listedMonitors(display), scene.listedBefore());
    kill(guard, SIGCONT);
    EXPECT_EQ(shown, (MonitorPlace{user.x + 100, user.y + 100, 350, 350}));
    EXPECT_EQ(ordinaryWindowsNamed(scene.x(), windowTitle), std::vector<Window>{window});
    EXPECT_EQ(demo->process().err(), "") << "silently";
    EXPECT_EQ(demo->process().out(), report);
    demo->expectQuitOnEscape(window);
    EXPECT_EQ(demo->process().out(), report + farewell);
    EXPECT_EQ(crtcStates(display), scene.before()) << describe(crtcStates(display));
}

INSTANTIATE_TEST_SUITE_P(Monitors, SlowFillTest, ::testing::ValuesIn(slowFillCases),
                         [](const ::testing::TestParamInfo<SlowFillCase>& info) {
                             return std::string(info.param.layout->name) + "_" + info.param.name;
                         });

// ---- a grab that comes back ---------------------------------------------
// Another program's grab let go while the program looks (a menu closing)
// and taken again the moment the user's monitor switches (another one
// opening), before the program's own grabs: that monitor gets its mode
// back and the window opens, with its line. When the program grabs first,
// full screen hears: Escape ends it and puts the mode back.
using GrabCase = std::tuple<Device, int>; // the grab, the DUMMY output the user is on

class GrabComesBackTest : public MonitorsTest<GrabCase> {};

TEST_P(GrabComesBackTest, TheWindowWithItsLineAndThatMonitorBack)
{
    if (!server_)
        GTEST_SKIP() << "no Xorg dummy server";
    const auto [device, monitor] = GetParam();
    Scene scene(server_->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(sideBySide));
    const std::string& display = scene.display();
    const MonitorPlace user = scene.place(monitor);
    ASSERT_TRUE(scene.putUser(None, user.x + user.width / 2, user.y + user.height / 2));
    Grabber other(display, device);
    ASSERT_TRUE(other.grab());
    const ProcessMark mark;
    Demo demo(display, {"--fullscreen"}, {mark.entry()});
    // The guard holds the claim: the program looks for grabs next.
    const Atom claim = XInternAtom(other.x().get(), "_TARAVELLE_FULL_SCREEN_S0", False);
    ASSERT_TRUE(waitUntil(20s, [&] { return XGetSelectionOwner(other.x().get(), claim) != None; }))
        << demo.process().err();
    other.release();
    // Watched closely: the program grabs soon after the switch.
    const std::vector<CrtcState> during = switchedOn(scene.before(), monitor);
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (crtcStates(display) != during && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(200us);
    ASSERT_EQ(crtcStates(display), during) << describe(crtcStates(display)) << demo.process().err();
    if (!other.grab()) { // the program was first: a full screen that hears
        ASSERT_TRUE(waitUntil(20s, [&] {
            return demo.process().out().find("Touches") != std::string::npos;
        })) << demo.process().err();
        EXPECT_EQ(crtcStates(display), during);
        EXPECT_TRUE(ordinaryWindowsNamed(scene.x(), windowTitle).empty()) << "no ordinary window";
        EXPECT_EQ(demo.process().err(), "");
        demo.expectQuitOnEscape();
        EXPECT_EQ(crtcStates(display), scene.before()) << describe(crtcStates(display));
        return;
    }
    // The program puts the mode back itself: its guard, stopped, could not.
    const pid_t guard = guardOf(mark);
    ASSERT_GT(guard, 0) << "a guard runs";
    kill(guard, SIGSTOP);
    const Window w = demo.waitForWindow();
    EXPECT_EQ(crtcStates(display), scene.before())
        << "the monitor's mode back before the window opens; " << describe(crtcStates(display));
    kill(guard, SIGCONT);
    ASSERT_NE(w, 0u) << "the window instead of full screen; " << demo.process().err();
    other.release(); // Escape must reach the window
    // Told before the window opened: said at once. Should it not be, the
    // window's place and kind tell which window was taken for it.
    int wx = 0, wy = 0, width = 0, height = 0;
    scene.x().geometry(w, &wx, &wy, &width, &height);
    XWindowAttributes kind = {};
    XGetWindowAttributes(scene.x().get(), w, &kind);
    EXPECT_EQ(demo.process().err(), heldLine(device))
        << "the window " << width << "x" << height << "+" << wx << "+" << wy
        << (kind.override_redirect ? ", override-redirect" : "") << "; " << demo.process().out();
    demo.expectQuitOnEscape(w);
    EXPECT_EQ(crtcStates(display), scene.before()) << describe(crtcStates(display));
    EXPECT_EQ(listedMonitors(display), scene.listedBefore());
}

INSTANTIATE_TEST_SUITE_P(Monitors, GrabComesBackTest,
                         ::testing::Combine(::testing::Values(Device::pointer, Device::keyboard),
                                            ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(deviceName(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == 0 ? "_OnTheLeft" : "_OnTheRight");
                         });

class HeldKeyboardTest : public MonitorsTest<int> {};
class NoSmallModeTest : public MonitorsTest<int> {};

// A driver that says it switched and shows the old mode: the mode is not
// there, and the ordinary window opens, not a 640x480 one in a corner.
class UnseenSwitchTest : public MonitorsTest<int> {};

TEST_P(UnseenSwitchTest, GivesTheOrdinaryWindow)
{
    if (!server_)
        GTEST_SKIP() << "no Xorg dummy server";
    Scene scene(server_->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(sideBySide));
    const std::string& display = scene.display();
    const std::vector<CrtcState>& before = scene.before();
    XConnection& x = scene.x();
    x.movePointer(GetParam() * 1024 + 512, 384);
    Demo demo(display, {"--fullscreen"}, {preloading({"libunseen_crtc_switch.so"})});
    const Window window = demo.waitForWindow();
    ASSERT_NE(window, 0u) << demo.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] {
        return demo.process().out().find("Touches") != std::string::npos;
    })) << demo.process().err();
    EXPECT_EQ(demo.process().err(), "") << "silently";
    EXPECT_EQ(crtcStates(display), before);
    int wx = 0, wy = 0, width = 0, height = 0;
    x.geometry(window, &wx, &wy, &width, &height);
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 350);
    // The window is the only one of the program's on the screen.
    const std::vector<Window> top = x.children(DefaultRootWindow(x.get()));
    int shown = 0;
    for (const Window w : top) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x.get(), w, &a) && a.map_state == IsViewable)
            ++shown;
    }
    EXPECT_EQ(shown, 1) << "no full-screen window besides it";
    demo.expectQuitOnEscape(window);
    EXPECT_EQ(crtcStates(display), before);
}

INSTANTIATE_TEST_SUITE_P(Monitors, UnseenSwitchTest, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param == 0 ? "PointerOnTheLeft" : "PointerOnTheRight");
});

// Another program holding the keyboard all along (an open menu): after
// the wait, the window and its line, with no monitor switched.
TEST_F(HeldKeyboardTest, GivesTheWindowWithItsLineAndNothingSwitched)
{
    if (!server_)
        GTEST_SKIP() << "no Xorg dummy server";
    Scene scene(server_->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(threeSizes));
    const std::string& display = scene.display();
    const std::vector<CrtcState>& before = scene.before();
    XConnection& holder = scene.x();
    ASSERT_EQ(XGrabKeyboard(holder.get(), DefaultRootWindow(holder.get()), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(holder.get(), False);
    Demo demo(display, {"--fullscreen"});
    const Window window = demo.waitForWindow();
    ASSERT_NE(window, 0u) << demo.process().err();
    EXPECT_EQ(demo.process().err(), "taravelle: another program holds the keyboard; opening the "
                                    "window instead of full screen\n");
    EXPECT_EQ(crtcStates(display), before);
    XUngrabKeyboard(holder.get(), CurrentTime);
    XSync(holder.get(), False);
    demo.expectQuitOnEscape(window);
    EXPECT_EQ(crtcStates(display), before);
}

// The demo's window, on the same server with no window manager: 100 pixels
// right of and below the corner of the monitor the user is on, or where
// -geometry's offsets put it on the root window.
struct PlaceCase {
    const char* name;
    const Layout* layout;
    MonitorPlace focused; // width 0: no window
    int pointerX, pointerY;
    std::vector<std::string> args;
    int x, y, width;           // the window's on the root
    bool focusedThere = false; // the focused window on the layout's other screen
};

const PlaceCase placeCases[] = {
    {"FocusOnTheRight", &sideBySide, {1100, 100, 300, 200}, 10, 10, {}, 1124, 100, 350},
    {"FocusOnTheLeftPointerOnTheRight",
     &sideBySide,
     {100, 100, 300, 200},
     1500,
     10,
     {},
     100,
     100,
     350},
    {"PointerOnTheRight", &sideBySide, {}, 1500, 10, {}, 1124, 100, 350},
    {"PointerOnTheLeft", &sideBySide, {}, 10, 10, {}, 100, 100, 350},
    {"FocusBelow", &stacked, {100, 900, 300, 200}, 10, 10, {}, 100, 868, 350},
    {"SizeOnlyFocusOnTheRight",
     &sideBySide,
     {1100, 100, 300, 200},
     10,
     10,
     {"-geometry", "200x200"},
     1124,
     100,
     200},
    {"OffsetsStayOnTheRoot",
     &sideBySide,
     {1100, 100, 300, 200},
     1500,
     10,
     {"-geometry", "+50+60"},
     50,
     60,
     350},
    {"OffsetsOnTheRightMonitor",
     &sideBySide,
     {100, 100, 300, 200},
     10,
     10,
     {"-geometry", "+1500+60"},
     1500,
     60,
     350},
    {"PointerThere", &primaryRightBesideAScreen, {}, 512, 384, {}, 1124, 100, 350},
    {"FocusAndPointerThere",
     &primaryRightBesideAScreen,
     {100, 100, 300, 200},
     512,
     384,
     {},
     1124,
     100,
     350,
     true},
    {"PointerThere", &primaryLeftBesideAScreen, {}, 512, 384, {}, 100, 100, 350},
    {"PointerThere", &noPrimaryBesideAScreen, {}, 512, 384, {}, 100, 100, 350},
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.layout->name << "_" << c.name;
}

using WindowPlaceTest = MonitorsTest<PlaceCase>;

TEST_P(WindowPlaceTest, OpensOnTheUsersMonitorUnlessGeometrySaysWhere)
{
    const PlaceCase& c = GetParam();
    const XServer* server = serverFor(*c.layout);
    if (server == nullptr)
        GTEST_SKIP() << "no Xorg dummy server";
    Scene scene(server->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(*c.layout));
    Window terminal = None; // stands for the window the program is started from
    if (c.focused.width > 0) {
        terminal = scene.open(c.focused, 0, c.focusedThere ? 1 : 0);
        ASSERT_TRUE(scene.shown());
    }
    ASSERT_TRUE(scene.putUser(terminal, c.pointerX, c.pointerY));

    std::vector<std::string> args = {"--window"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Demo demo(server->display(), args);
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    int left = 0, top = 0, width = 0, height = 0;
    demo.x().geometry(w, &left, &top, &width, &height);
    EXPECT_EQ(left, c.x);
    EXPECT_EQ(top, c.y);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.width);
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(Monitors, WindowPlaceTest, ::testing::ValuesIn(placeCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                             return std::string(info.param.layout->name) + "_" + info.param.name;
                         });

// The user's monitor offers no 640x480 (the other one does): the mode is
// not there, and the window opens, silently, with nothing switched.
TEST_F(NoSmallModeTest, GivesTheWindowSilently)
{
    if (!server_)
        GTEST_SKIP() << "no Xorg dummy server";
    Scene scene(server_->display());
    ASSERT_NO_FATAL_FAILURE(scene.arrange(sideBySide));
    const std::string& display = scene.display();
    std::string why;
    ASSERT_TRUE(withdrawMode(display, "DUMMY1", 640, 480, &why)) << why;
    scene.readBack();
    const std::vector<CrtcState>& before = scene.before();
    XConnection& x = scene.x();
    x.movePointer(1024 + 512, 384);
    Demo demo(display, {"--fullscreen"});
    const Window window = demo.waitForWindow();
    ASSERT_NE(window, 0u) << demo.process().err();
    ASSERT_TRUE(waitUntil(20s, [&] {
        return demo.process().out().find("Touches") != std::string::npos;
    })) << demo.process().err();
    EXPECT_EQ(demo.process().err(), "") << "silently";
    EXPECT_EQ(crtcStates(display), before);
    demo.expectQuitOnEscape(window);
    EXPECT_EQ(crtcStates(display), before);
}
} // namespace
