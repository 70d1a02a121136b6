// The monitor the user is on, asked of a real Xorg with the dummy driver
// whose outputs the cases arrange: the focused window's, else the
// pointer's (always on a monitor of a server with one screen).
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "app/x11/x11_monitor.h"
#include "support/monitors.h"
#include "support/xorg_test.h"

using namespace std::chrono_literals;

namespace {
struct Layout {
    const char* name;
    std::vector<MonitorPlace> places; // DUMMY0, DUMMY1...
    int primary;
};

const Layout sideBySide = {"SideBySidePrimaryRight", {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}, 1};
const Layout stacked = {"OneAboveTheOther", {{0, 0, 1024, 768}, {0, 768, 800, 600}}, 0};
// 800x600 on the left leaves root pixels below it on no monitor (the
// server keeps the pointer off them).
const Layout threeSizes = {
    "ThreeSizesPrimaryRight", {{0, 0, 800, 600}, {800, 0, 1024, 768}, {1824, 0, 1280, 1024}}, 2};

// Where the user is: a focused window's rectangle (none: PointerRoot has
// the focus) and the pointer.
struct Case {
    const char* name;
    const Layout* layout;
    MonitorPlace focused; // width 0: no window
    int pointerX, pointerY;
    int expected; // the DUMMY output's number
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
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.layout->name << "_" << c.name;
}

class UserMonitorTest : public ::testing::TestWithParam<Case> {
  protected:
    static void SetUpTestSuite()
    {
        startXorgDummyForTest(&server_);
    }
    static void TearDownTestSuite()
    {
        server_.reset();
    }
    static std::unique_ptr<XServer> server_;
};
std::unique_ptr<XServer> UserMonitorTest::server_;

TEST_P(UserMonitorTest, IsTheFocusedWindowsElseThePointers)
{
    if (!server_)
        GTEST_SKIP() << "no Xorg dummy server";
    const Case& c = GetParam();
    std::string why;
    ASSERT_TRUE(arrangeMonitors(server_->display(), c.layout->places, c.layout->primary, &why))
        << why;
    const std::vector<CrtcState> crtcs = crtcStates(server_->display());
    unsigned long expectedCrtc = 0;
    for (const CrtcState& crtc : crtcs) {
        if (crtc.outputs == std::vector<std::string>{"DUMMY" + std::to_string(c.expected)})
            expectedCrtc = crtc.crtc;
    }
    ASSERT_NE(expectedCrtc, 0u) << describe(crtcs);

    Display* d = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(d, nullptr);
    const Window root = DefaultRootWindow(d);
    Window window = None;
    if (c.focused.width > 0) {
        window = XCreateSimpleWindow(d, root, c.focused.x, c.focused.y,
                                     static_cast<unsigned>(c.focused.width),
                                     static_cast<unsigned>(c.focused.height), 0, 0, 0);
        XMapWindow(d, window);
        XSync(d, False);
        EXPECT_TRUE(waitUntil(5s, [&] {
            XWindowAttributes a;
            return XGetWindowAttributes(d, window, &a) && a.map_state == IsViewable;
        }));
        XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
    } else {
        XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    XWarpPointer(d, None, root, 0, 0, 0, 0, c.pointerX, c.pointerY);
    XSync(d, False);

    Monitor monitor;
    ASSERT_TRUE(userMonitor(d, &monitor));
    const MonitorPlace& place = c.layout->places[static_cast<std::size_t>(c.expected)];
    EXPECT_EQ(monitor.crtc, expectedCrtc);
    EXPECT_EQ((MonitorPlace{monitor.x, monitor.y, monitor.width, monitor.height}), place);
    EXPECT_EQ(monitor.primary, c.expected == c.layout->primary);
    EXPECT_EQ(monitorsOf(d).size(), c.layout->places.size());
    if (window != None)
        XDestroyWindow(d, window);
    XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(Monitors, UserMonitorTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.layout->name) + "_" + info.param.name;
                         });
} // namespace
