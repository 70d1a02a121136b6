// The real binary on the Wayland desktops people run, through Xwayland:
// weston, KWin and mutter, each nested on an Xvfb of its own and started
// and stopped by the tests. The whole suite runs in a private namespace
// (support/compositor.h), one per compositor (see CMakeLists.txt).
#include <csignal>
#include <gtest/gtest.h>

#include "support/colours.h"
#include "support/compositor.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/image.h"
#include "support/monitors.h"
#include "support/window_identity.h"
#include "support/x11.h"

using namespace std::chrono_literals;

namespace {
std::string noNamespace; // why the suite could not get its namespace

// The output as the outer screen shows it: 1024x768 logical pixels, at the
// case's scale where the compositor shows its device pixels.
int outputWidth = 1024, outputHeight = 768;
int outputCount = 1; // side by side, left to right
const int outerMargin = compositorOuterMargin;
const char emulationMark[] = "_XWAYLAND_RANDR_EMU_MONITOR_RECTS";

struct DesktopCase {
    const char* name;
    CompositorKind kind;
    CompositorScale scale;
    // Pixels of the outer screen per logical pixel: nested mutter in its
    // fractional-scaling layout shows its output at the logical size.
    int shown = 1;
    int pointerOn = 1; // with several outputs, the one the user is on
};

// The mapped children of the root, "WxH" each, for failure messages.
std::string windowSizes(XConnection& x)
{
    std::string sizes;
    for (Window w : x.children(DefaultRootWindow(x.get()))) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(x.get(), w, &attrs) && attrs.map_state == IsViewable)
            sizes += " " + std::to_string(attrs.width) + "x" + std::to_string(attrs.height);
    }
    return sizes;
}

class DesktopTest : public ::testing::TestWithParam<DesktopCase> {
  protected:
    void SetUp() override
    {
        if (!noNamespace.empty()) {
            if (underCi())
                FAIL() << "CI must run the desktop tests: " << noNamespace;
            GTEST_SKIP() << noNamespace;
        }
        const DesktopCase& c = GetParam();
        const std::string missing = compositorMissing(c.kind);
        if (!missing.empty()) {
            const std::string why = "not installed: " + missing + " (" + compositorInstall + ")";
            if (underCi())
                FAIL() << "CI must run the desktop tests: " << why;
            GTEST_SKIP() << why;
        }
        if (c.scale.nativeXwayland && compositorMajorVersion(c.kind) < 47)
            GTEST_SKIP() << "this mutter has no native Xwayland scaling (mutter 47 and later)";
        std::string why;
        outputCount = GetParam().scale.outputs;
        compositor_ = Compositor::start(GetParam().kind, &why, GetParam().scale);
        ASSERT_TRUE(compositor_) << why;
        outputWidth = area(0).width;
        outputHeight = area(0).height;
        outer_ = std::make_unique<XConnection>(compositor_->outerDisplay());
        Window output = 0;
        // Nested mutter shows all its monitors in one window.
        const int hostWidth = GetParam().kind == CompositorKind::mutter
                                  ? area(outputCount - 1).x + area(outputCount - 1).width
                                  : outputWidth;
        waitUntil(20s, [&] { return (output = outer_->windowSized(hostWidth, outputHeight)); });
        ASSERT_NE(output, 0u) << "no " << outputWidth << "x" << outputHeight
                              << " output window on the outer screen; windows: "
                              << windowSizes(*outer_);
        ASSERT_TRUE(outer_->focus(output));
        parkPointer();
        EXPECT_TRUE(waitUntil(20s, [&] {
            desktop_ = screen();
            return compositor_->desktopDrawn(desktop_);
        })) << "the compositor drew no desktop";
    }
    void TearDown() override
    {
        outer_.reset();
        compositor_.reset();
    }

    // The demo on this desktop, its cube held at one pose so that frames
    // before and after a key differ by the key alone.
    // `preload` names one more of the tests' libraries to preload.
    std::unique_ptr<Demo> startDemo(const std::vector<std::string>& args,
                                    const std::string& preload = "")
    {
        std::vector<std::string> env = compositor_->clientEnvironment();
        env.push_back(preloading({"libframe_probe.so", preload}));
        env.push_back("TARAVELLE_PROBE_POSE_MS=1000");
        return std::make_unique<Demo>(compositor_->display(), args, env);
    }

    // Where output `index` shows on the outer screen.
    const OutputArea& area(int index) const
    {
        return compositor_->outputs()[static_cast<std::size_t>(index)];
    }

    // What the compositor shows: its output, at the outer screen's origin;
    // with several, output `index`, to the right of those before it.
    Image screen(int index = 0)
    {
        const OutputArea& a = area(index);
        return outer_->grab(DefaultRootWindow(outer_->get()), a.x, a.y, a.width, a.height);
    }

    // Keys go in on the outer server, to the surface the compositor gives
    // them to: the pointer goes over (x, y) first, then out of the way.
    void typeAt(int x, int y, const std::string& keys)
    {
        outer_->movePointer(x, y);
        outer_->key(keys);
        parkPointer();
    }

    // Compositors draw the pointer into their output: it waits beside it,
    // on the outer screen's margin, while the keyboard stays with the
    // compositor's window.
    void parkPointer()
    {
        int right = 0, bottom = 0;
        for (const OutputArea& a : compositor_->outputs()) {
            right = std::max(right, a.x + a.width);
            bottom = std::max(bottom, a.y + a.height);
        }
        outer_->movePointer(right + outerMargin / 2, bottom + outerMargin / 2);
    }

    // Whether Xwayland has the keyboard on `w` within `limit`.
    static bool focusedWithin(Demo& demo, Window w, std::chrono::milliseconds limit)
    {
        return waitUntil(limit, [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(demo.x().get(), &focus, &revert);
            return focus == w ||
                   (focus > PointerRoot && demo.x().frameOf(focus) == demo.x().frameOf(w));
        });
    }

    // Compositors give a new window the keyboard; when this one did not
    // get it, a click at (x, y) on the screen does. False when neither does.
    [[nodiscard]] bool focusWindow(Demo& demo, Window w, int x, int y)
    {
        if (focusedWithin(demo, w, 5s))
            return true;
        const bool focused = waitUntil(20s, [&] {
            outer_->click(x, y);
            return focusedWithin(demo, w, 1s);
        });
        parkPointer();
        return focused;
    }

    // Where the demo's window `w` shows on the output, one pixel for one,
    // once its picture is there: the black square with the filled cube.
    // Weston leaves X windows elsewhere than it shows them: there the
    // window is found by that picture inside the frame. False when it is
    // not seen.
    [[nodiscard]] bool placeOf(Demo& demo, Window w, int* x, int* y, int* width, int* height)
    {
        demo.x().geometry(w, x, y, width, height);
        const int ww = *width, wh = *height;
        return waitUntil(20s, [&] {
            const Image img = screen();
            if (compositor_->keepsXPositions()) {
                // Read again each time: a compositor may still move it.
                int ignored;
                demo.x().geometry(w, x, y, &ignored, &ignored);
                if (*x < 0 || *y < 0 || *x + ww > img.width || *y + wh > img.height)
                    return false;
                const Census c = census(img, *x, *y, ww, wh);
                return c.other == 0 && c.faces > ww * wh / 6;
            }
            auto inside = [&](int px, int py) {
                if (px < 0 || py < 0 || px >= img.width || py >= img.height)
                    return false;
                const Rgb p = img.at(px, py);
                return p == black || census(img, px, py, 1, 1).faces == 1;
            };
            for (int py = 0; py + wh <= img.height; ++py) {
                for (int px = 0; px + ww <= img.width; ++px) {
                    if (!inside(px, py) || inside(px - 1, py) || inside(px, py - 1))
                        continue;
                    bool square = census(img, px, py, ww, wh).other == 0 && !inside(px + ww, py) &&
                                  !inside(px, py + wh);
                    if (square && census(img, px, py, ww, wh).faces > ww * wh / 6) {
                        *x = px;
                        *y = py;
                        return true;
                    }
                }
            }
            return false;
        });
    }

    // Waits until the part of the screen at (x, y, width, height) passes
    // `test`; the screen last seen.
    template <typename F> Image screenWhere(int x, int y, int width, int height, F test)
    {
        Image img;
        Census c;
        EXPECT_TRUE(waitUntil(20s,
                              [&] {
                                  img = screen();
                                  c = census(img, x, y, width, height);
                                  return test(c);
                              }))
            << "seen: " << c.faces << " face pixels, " << c.other << " others";
        return img;
    }

    // The question box as the desktop shows it, natively (GTK's Wayland
    // backend): it has shown once the screen changes, and has the keyboard
    // once `keys` take, which the report on standard output tells.
    void answerOnTheDesktop(Demo& demo, const std::string& keys, const std::string& report)
    {
        ASSERT_TRUE(waitUntil(20s, [&] { return !(screen().pixels == desktop_.pixels); }))
            << "nothing appeared\n"
            << demo.process().err();
        EXPECT_TRUE(demo.x().windowsNamed(questionTitle).empty()) << "the box is no X window";
        ASSERT_TRUE(waitUntil(20s,
                              [&] {
                                  typeAt(outputWidth / 2, outputHeight / 2, keys);
                                  return waitUntil(1s, [&] {
                                      return demo.process().out().size() >= report.size();
                                  });
                              }))
            << keys << " never answered the box\n"
            << demo.process().err();
    }

    // The height of the frame's visible part above `w`, as the compositor
    // tells clients (its frame windows also hold invisible borders) or as
    // its theme draws it.
    int visibleTitleBar(Demo& demo, Window w)
    {
        if (compositor_->themeTitleBar() > 0)
            return compositor_->themeTitleBar();
        std::vector<unsigned long> extents;
        waitUntil(10s, [&] {
            extents = cardinalsOf(demo.x().get(), w, "_NET_FRAME_EXTENTS");
            return extents.size() == 4;
        });
        return extents.size() == 4 ? static_cast<int>(extents[2]) : 0;
    }

    // The height of the title bar above the window `w` at (x, y), `width`
    // wide, once the user sees it drawn over the desktop; 0 when none is.
    int titleBarOver(Demo& demo, Window w, int x, int y, int width)
    {
        const int title = visibleTitleBar(demo, w);
        if (title <= 8 || y - title < 0)
            return 0;
        const bool drawn = waitUntil(20s, [&] {
            const Image img = screen();
            int changed = 0;
            for (int py = y - title; py < y; ++py) {
                for (int px = x; px < x + width; ++px)
                    changed += img.at(px, py) == desktop_.at(px, py) ? 0 : 1;
            }
            return changed >= width * title * 3 / 4;
        });
        return drawn ? title : 0;
    }

    void expectEscapeEnds(Demo& demo, int x, int y, const std::string& report)
    {
        typeAt(x, y, "Escape");
        const ProcessResult r = demo.process().wait(20s);
        ASSERT_FALSE(r.timedOut) << "Escape must end the program";
        ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << demo.process().err();
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(demo.process().out(), report + farewell);
    }

    // Xwayland marks the window of a client whose mode it emulates with the
    // mode's place on the output, and takes the mark away when the client
    // puts the mode back. Expects the mark on the full-screen window, then
    // watches it.
    Window expectEmulated640x480(Demo& demo)
    {
        const Window w = demo.waitForWindow();
        EXPECT_NE(w, 0u) << "the full-screen window is the ordinary one, named";
        if (w == 0)
            return 0;
        XSelectInput(demo.x().get(), w, PropertyChangeMask | StructureNotifyMask);
        EXPECT_TRUE(waitUntil(20s, [&] {
            return cardinalsOf(demo.x().get(), w, emulationMark) ==
                   std::vector<unsigned long>{0, 0, 640, 480};
        })) << "640x480 switched on the program's own connection";
        return w;
    }

    // Whether the mark went before the window did: the program put the mode
    // back itself before it ended (a window that goes with its client takes
    // its properties without a word).
    static bool modeBackBeforeTheWindowWent(Demo& demo, Window w)
    {
        Display* dpy = demo.x().get();
        const Atom mark = XInternAtom(dpy, emulationMark, False);
        bool markGone = false, windowGone = false, inOrder = false;
        waitUntil(20s, [&] {
            while (XPending(dpy) > 0) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == PropertyNotify && ev.xproperty.window == w &&
                    ev.xproperty.atom == mark && ev.xproperty.state == PropertyDelete)
                    markGone = true;
                if (ev.type == DestroyNotify && ev.xdestroywindow.window == w) {
                    windowGone = true;
                    inOrder = markGone;
                }
            }
            return windowGone;
        });
        return inOrder;
    }

    // Full screen as this desktop shows it: the whole output, the cube in
    // its middle and black to its corners (no panel, no other window).
    Image expectFullScreen(int output = 0)
    {
        const int width = area(output).width, height = area(output).height;
        // Weston draws the pointer over a full-screen window wherever it
        // last saw it, the output's origin at first: it goes over the
        // cube, whose middle is drawn anyway.
        outer_->movePointer(area(output).x + width / 2, area(output).y + height / 2);
        Image img;
        Box b{};
        const bool filled = waitUntil(20s, [&] {
            img = screen(output);
            b = boxAroundDrawn(img, black);
            const Census corners[4] = {
                census(img, 0, 0, 32, 32), census(img, width - 32, 0, 32, 32),
                census(img, 0, height - 32, 32, 32), census(img, width - 32, height - 32, 32, 32)};
            for (const Census& c : corners) {
                if (c.faces + c.other > 0)
                    return false;
            }
            // The cube's size follows the picture's height: drawn for the
            // output, not for a 350x350 window a compositor may show first.
            const int cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
            return b.maxX >= 0 && std::abs(cx - width / 2) < 40 && std::abs(cy - height / 2) < 40 &&
                   b.maxY - b.minY > height * 35 / 100;
        });
        EXPECT_TRUE(filled) << "cube drawn in (" << b.minX << ", " << b.minY << ")-(" << b.maxX
                            << ", " << b.maxY << ") of the " << width << "x" << height << " output";
        // Not the 640x480 corner: the picture reaches past it.
        EXPECT_TRUE(b.maxX >= width * 640 / 1024 || b.maxY >= height * 480 / 768)
            << "the cube stays in the top-left corner";
        return img;
    }

    std::unique_ptr<Compositor> compositor_;
    std::unique_ptr<XConnection> outer_;
    Image desktop_; // the output before the test's windows
};

// No, with -display naming the desktop's own Xwayland: the box opens on the
// desktop itself, and the answer gives the decorated window, whose keys
// work.
TEST_P(DesktopTest, NoGivesTheDecoratedWindowWithItsKeys)
{
    const std::string report = expectedReport(driverStrings(compositor_->display()));
    auto demo = startDemo({"-display", compositor_->display()});
    answerOnTheDesktop(*demo, "alt+n", report);
    const Window w = demo->waitForWindow();
    ASSERT_NE(w, 0u) << demo->process().err();
    EXPECT_EQ(demo->waitForOutput(report.size()), report);

    int x, y, width, height;
    ASSERT_TRUE(placeOf(*demo, w, &x, &y, &width, &height)) << "the window is not on the screen";
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 350);
    EXPECT_GT(titleBarOver(*demo, w, x, y, width), 0) << "a title bar above the window";

    const Image filled =
        screenWhere(x, y, width, height, [](const Census& c) { return c.faces > 350 * 350 / 6; });
    EXPECT_EQ(census(filled, x, y, width, height).other, 0)
        << "the window's own pixels where Xwayland puts it";
    ASSERT_TRUE(focusWindow(*demo, w, x + width / 2, y + height / 2));
    typeAt(x + width / 2, y + height / 2, "2");
    const Image wire = screenWhere(x, y, width, height, [](const Census& c) {
        return c.faces > 100 && c.faces < 350 * 350 / 20;
    });
    typeAt(x + width / 2, y + height / 2, "1");
    EXPECT_TRUE(waitUntil(20s, [&] { return !(screen().pixels == wire.pixels); }))
        << "key 1 smooths the outlines";
    expectEscapeEnds(*demo, x + width / 2, y + height / 2, report);
    EXPECT_TRUE(compositor_->running());
}

// The close button of the compositor's own frame, at the right end of the
// title bar, ends the program as the toolkit does: status 0, no farewell.
// Also on the window a failed switch leaves: the program opens its window
// without a frame for full screen, then opens it again framed.
// With the desktop's Wayland display in the environment but the program's
// X display another server (a VNC server, a nested X server): the box opens
// on that server, where the program's window does.
TEST_P(DesktopTest, BoxOpensOnTheProgramsOwnXServer)
{
    std::string why;
    const std::unique_ptr<XServer> other = XServer::startXvfb(&why);
    ASSERT_TRUE(other) << why;
    std::vector<std::string> env = compositor_->clientEnvironment();
    env.push_back("DISPLAY=" + other->display());
    Demo demo(other->display(), {}, env);
    const Window box = demo.waitForQuestion();
    ASSERT_NE(box, 0u) << "no box on " << other->display() << "\n" << demo.process().err();
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    demo.expectQuitOnEscape(w);
}

TEST_P(DesktopTest, TheCloseButtonEndsWithStatusZero)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string preload;
    };
    const Case cases[] = {{"--window", {"--window"}, ""},
                          {"a failed switch", {"--fullscreen"}, "libswitch_fails.so"}};
    const std::string report = expectedReport(driverStrings(compositor_->display()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto demo = startDemo(c.args, c.preload);
        EXPECT_EQ(demo->waitForOutput(report.size()), report) << demo->process().err();
        // One window, inside the compositor's frame.
        Window w = 0;
        EXPECT_TRUE(waitUntil(20s,
                              [&] {
                                  const std::vector<Window> named =
                                      demo->x().windowsNamed(windowTitle);
                                  w = named.size() == 1 ? named[0] : 0;
                                  return w != 0 && demo->x().frameOf(w) != w;
                              }))
            << "windows named: " << demo->x().windowsNamed(windowTitle).size();
        if (w == 0)
            continue;
        int x, y, width, height;
        ASSERT_TRUE(placeOf(*demo, w, &x, &y, &width, &height))
            << "the window is not on the screen";
        EXPECT_EQ(width, 350);
        EXPECT_EQ(height, 350);
        const int title = titleBarOver(*demo, w, x, y, width);
        ASSERT_GT(title, 0) << "a title bar above the window";
        screenWhere(x, y, width, height, [](const Census& s) { return s.faces > 350 * 350 / 6; });
        // All three end the title bar with the close button: its middle is
        // half a title bar's height in from the window's right edge. The
        // pointer gets there in two moves, as a hand's does: KWin's button,
        // and weston 14's on the window that replaced the frameless one,
        // may miss a click that comes with the pointer's first arrival
        // over it. Clicked again until the program goes.
        waitUntil(20s, [&] {
            outer_->movePointer(x + width - title / 2 - 4, y - title / 2 + 2);
            outer_->movePointer(x + width - title / 2, y - title / 2);
            outer_->click(x + width - title / 2, y - title / 2);
            return waitUntil(1s, [&] { return !demo->process().running(); });
        });
        // The compositors draw the pointer where they last saw it: away
        // from where the next window opens.
        outer_->movePointer(outputWidth - 40, outputHeight / 2);
        parkPointer();
        const ProcessResult r = demo->process().wait(20s);
        ASSERT_FALSE(r.timedOut) << "the close button must end the program";
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(demo->process().out(), report);
        // The desktop as it was there, before the next case.
        const auto where = [&](const Image& img) {
            return part(img, x, y - title, width, title + height).pixels;
        };
        EXPECT_TRUE(waitUntil(20s, [&] { return where(screen()) == where(desktop_); }))
            << "the window stays on the screen";
    }
}

// Yes in the box the desktop shows (GTK picks its Wayland backend here):
// the whole output shows the cube, keys reach it, Escape ends it.
TEST_P(DesktopTest, YesFillsTheOutputAndAnswersToKeys)
{
    const std::string report = expectedReport(driverStrings(compositor_->display()));
    auto demo = startDemo({});
    answerOnTheDesktop(*demo, "alt+y", report);
    EXPECT_EQ(demo->waitForOutput(report.size()), report);

    const Image filled = expectFullScreen();
    EXPECT_TRUE(compositor_->running()) << compositor_->log();
    // Scaled to the output (mutter, weston), the outlines blend with the
    // black: drawn pixels are counted, whatever their colour.
    const Census full = census(filled, 0, 0, outputWidth, outputHeight);
    const int drawn = full.faces + full.other;
    typeAt(outputWidth / 2, outputHeight / 2, "2");
    screenWhere(0, 0, outputWidth, outputHeight, [&](const Census& c) {
        return c.faces + c.other > 100 && c.faces + c.other < drawn / 10;
    });
    const Window w = expectEmulated640x480(*demo);
    expectEscapeEnds(*demo, outputWidth / 2, outputHeight / 2, report);
    EXPECT_TRUE(modeBackBeforeTheWindowWent(*demo, w)) << "Escape puts the mode back";
    EXPECT_TRUE(compositor_->running()) << compositor_->log();
}

// Here the full-screen request waits until the compositor has taken the
// window, the timing in which mutter 43 shows a window that has drawn no
// frame yet never full screen.
TEST_P(DesktopTest, FullScreenEndsOnSigtermAsTheSignalWould)
{
    auto demo = startDemo({"--fullscreen"}, "libfull_screen_when_managed.so");
    expectFullScreen();
    const Window w = expectEmulated640x480(*demo);
    demo->process().kill(SIGTERM);
    const ProcessResult r = demo->process().wait(20s);
    ASSERT_TRUE(r.signaled) << "exit " << r.exitCode;
    EXPECT_EQ(128 + r.signal, 143);
    EXPECT_TRUE(modeBackBeforeTheWindowWent(*demo, w)) << "SIGTERM puts the mode back first";
    EXPECT_TRUE(compositor_->running()) << compositor_->log();
}

TEST_P(DesktopTest, WindowNamesItselfAsTheDesktopEntry)
{
    auto demo = startDemo({"--window"});
    const Window w = demo->waitForWindow();
    ASSERT_NE(w, 0u) << demo->process().err();
    expectDemoIdentity(demo->x().get(), w, demo->process().pid());
    demo->process().stop(20s);
}

INSTANTIATE_TEST_SUITE_P(Compositors, DesktopTest,
                         ::testing::Values(DesktopCase{"weston", CompositorKind::weston, {}},
                                           DesktopCase{"kwin", CompositorKind::kwin, {}},
                                           DesktopCase{"mutter", CompositorKind::mutter, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box of the largest patch of face pixels the desktop did not show
// before: the cube, not the program's icon in a title bar.
Box cubeOn(const Image& img, const Image& desktop)
{
    const int w = img.width, h = img.height;
    std::vector<char> face(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            face[static_cast<size_t>(y) * w + x] =
                !(img.at(x, y) == desktop.at(x, y)) && census(img, x, y, 1, 1).faces == 1;
    }
    Box best{w, h, -1, -1};
    long bestCount = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!face[static_cast<size_t>(start)])
            continue;
        Box b{w, h, -1, -1};
        long count = 0;
        stack.assign(1, start);
        face[static_cast<size_t>(start)] = 0;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            ++count;
            b = {std::min(b.minX, x), std::min(b.minY, y), std::max(b.maxX, x),
                 std::max(b.maxY, y)};
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                const int j = n[1] * w + n[0];
                if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h &&
                    face[static_cast<size_t>(j)]) {
                    face[static_cast<size_t>(j)] = 0;
                    stack.push_back(j);
                }
            }
        }
        if (count > bestCount) {
            bestCount = count;
            best = b;
        }
    }
    return best;
}

// The cube's box in the ordinary window at 100 %, on an Xvfb of its own.
Box cubeAtOneToOne(std::string* why)
{
    const std::unique_ptr<XServer> plain = XServer::startXvfb(why);
    if (!plain)
        return {};
    Demo demo(plain->display(), {"--window"},
              {preloading({"libframe_probe.so"}), "TARAVELLE_PROBE_POSE_MS=1000"});
    const Window w = demo.waitForWindow();
    Box b{};
    // The first frame shows the front face alone, at time 0; the pose
    // after it shows more than one.
    waitUntil(20s, [&] {
        const Image img = demo.x().grab(w);
        int colours = 0;
        for (const ColourCount& c : colourCounts(img)) {
            for (const Rgb& f : faceColours)
                colours += c.colour == f ? 1 : 0;
        }
        b = boxAround(img, [&](Rgb p) {
            for (const Rgb& f : faceColours) {
                if (p == f)
                    return true;
            }
            return false;
        });
        return colours > 1;
    });
    demo.process().stop(20s);
    return b;
}

// The desktops at a scale of 2, as their users run them: the window is as
// large on the output as other programs' (the cube twice its size at
// 100 %), whether the compositor scales it or it scales itself, and full
// screen fills the output.
class ScaledDesktopTest : public DesktopTest {};

TEST_P(ScaledDesktopTest, WindowAndFullScreenAtTheOutputsScale)
{
    std::string why;
    const Box unscaled = cubeAtOneToOne(&why);
    ASSERT_GE(unscaled.maxX, 0) << "no cube at 100 %: " << why;
    const int scale = GetParam().shown;
    const int wantWidth = (unscaled.maxX - unscaled.minX + 1) * scale;
    const int wantHeight = (unscaled.maxY - unscaled.minY + 1) * scale;
    const std::string report = expectedReport(driverStrings(compositor_->display()));
    {
        auto demo = startDemo({"--window"});
        const Window w = demo->waitForWindow();
        ASSERT_NE(w, 0u) << demo->process().err();
        EXPECT_EQ(demo->waitForOutput(report.size()), report);
        // Scaled by the compositor, its edges blend into other colours: a
        // tenth either way (a window at 100 % would be half as large).
        Box b{};
        const bool sized = waitUntil(20s, [&] {
            b = cubeOn(screen(), desktop_);
            return b.maxX >= 0 && std::abs(b.maxX - b.minX + 1 - wantWidth) <= wantWidth / 10 &&
                   std::abs(b.maxY - b.minY + 1 - wantHeight) <= wantHeight / 10;
        });
        EXPECT_TRUE(sized) << "the cube is " << b.maxX - b.minX + 1 << "x" << b.maxY - b.minY + 1
                           << " on the output, " << wantWidth << "x" << wantHeight << " wanted";
        const int cx = (b.minX + b.maxX) / 2, cy = (b.minY + b.maxY) / 2;
        ASSERT_TRUE(focusWindow(*demo, w, cx, cy));
        expectEscapeEnds(*demo, cx, cy, report);
    }
    auto demo = startDemo({"--fullscreen"});
    const Image filled = expectFullScreen();
    const Census full = census(filled, 0, 0, outputWidth, outputHeight);
    typeAt(outputWidth / 2, outputHeight / 2, "2");
    screenWhere(0, 0, outputWidth, outputHeight, [&](const Census& c) {
        return c.faces + c.other > 100 && c.faces + c.other < (full.faces + full.other) / 10;
    });
    expectEscapeEnds(*demo, outputWidth / 2, outputHeight / 2, report);
    EXPECT_TRUE(compositor_->running()) << compositor_->log();
}

// Two outputs side by side, the pointer on one, as a user whose terminal
// is there starts the demo: the compositor, which alone knows where the
// user is (an X program sees neither the pointer over Wayland windows nor
// those windows), opens the window there, and full screen fills that
// output; the other output shows no cube either time. Xwayland's own
// pointer starts in the middle of its root, on the second output: the
// cases with the user on the first tell the compositor's choice from it.
// Nested mutter 43, on busy processors, places a new window of a user on
// its second monitor on the first now and then, any X window alike: there
// it is asked only with the user on the first (docs/desktops.md). Also with
// outputs of two scales, and of two sizes in logical pixels on KWin.
class MonitorsDesktopTest : public DesktopTest {
  protected:
    // The pointer over the middle of output `index`, once the compositor
    // has seen it there where it draws the pointer into the output, over
    // `desktop`, that output as it was with the pointer elsewhere.
    void pointerOn(int index, const Image& desktop)
    {
        const int x = area(index).width / 2, y = area(index).height / 2;
        outer_->movePointer(area(index).x + x, area(index).y + y);
        if (!compositor_->drawsPointer())
            return;
        const bool drawn = waitUntil(10s, [&] {
            const Image img = screen(index);
            for (int py = y; py < y + 8; ++py) {
                for (int px = x; px < x + 8; ++px) {
                    if (!(img.at(px, py) == desktop.at(px, py)))
                        return true;
                }
            }
            return false;
        });
        EXPECT_TRUE(drawn) << "the pointer never showed on output " << index;
    }
    // The full-screen window covers Xwayland's monitor `index` (left to
    // right) exactly, in X pixels: at the monitor's own size, or at
    // 640x480 in its corner where Xwayland emulates the mode for the
    // program (and marks the window so).
    void expectFillsMonitor(Demo& demo, int index)
    {
        std::vector<ListedMonitor> monitors = listedMonitors(compositor_->display());
        ASSERT_EQ(monitors.size(), static_cast<std::size_t>(outputCount));
        std::sort(
            monitors.begin(), monitors.end(),
            [](const ListedMonitor& a, const ListedMonitor& b) { return a.place.x < b.place.x; });
        const MonitorPlace m = monitors[static_cast<std::size_t>(index)].place;
        const Window w = demo.waitForWindow();
        ASSERT_NE(w, 0u);
        MonitorPlace seen;
        std::vector<unsigned long> mark;
        const bool fills = waitUntil(20s, [&] {
            demo.x().geometry(w, &seen.x, &seen.y, &seen.width, &seen.height);
            mark = cardinalsOf(demo.x().get(), w, emulationMark);
            const MonitorPlace emulated{m.x, m.y, 640, 480};
            return (seen == m && mark.empty()) ||
                   (seen == emulated &&
                    mark == std::vector<unsigned long>{static_cast<unsigned long>(m.x),
                                                       static_cast<unsigned long>(m.y), 640, 480});
        });
        EXPECT_TRUE(fills) << "the window is " << seen.width << "x" << seen.height << "+" << seen.x
                           << "+" << seen.y << " (" << mark.size()
                           << " emulation values), the monitor " << m.width << "x" << m.height
                           << "+" << m.x << "+" << m.y;
    }
    // Output `index` settles with no face pixels that `before` did not
    // show there (weston's panel has some of its own, and weston fades a
    // closed window out).
    void expectNoCubeOn(int index, const Image& before)
    {
        Box b{};
        EXPECT_TRUE(waitUntil(10s,
                              [&] {
                                  b = cubeOn(screen(index), before);
                                  return b.maxX < 0;
                              }))
            << "the cube shows on output " << index << " too, in (" << b.minX << ", " << b.minY
            << ")-(" << b.maxX << ", " << b.maxY << ")";
    }
};

TEST_P(MonitorsDesktopTest, WindowAndFullScreenOnTheOutputWithThePointer)
{
    const int output = GetParam().pointerOn, other = 1 - output;
    if (GetParam().kind == CompositorKind::mutter && output == 1 &&
        compositorMajorVersion(CompositorKind::mutter) < 48)
        GTEST_SKIP() << "mutter 43 places new windows on the first output now and then, the "
                        "pointer resting on the second (docs/desktops.md)";
    const std::string report = expectedReport(driverStrings(compositor_->display()));
    Image desktops[2];
    for (const int i : {0, 1}) {
        ASSERT_TRUE(waitUntil(20s,
                              [&] {
                                  desktops[i] = screen(i);
                                  return compositor_->desktopDrawn(desktops[i]);
                              }))
            << "no desktop drawn on output " << i;
    }
    pointerOn(output, desktops[output]);
    {
        auto demo = startDemo({"--window"});
        const Window w = demo->waitForWindow();
        ASSERT_NE(w, 0u) << demo->process().err();
        EXPECT_EQ(demo->waitForOutput(report.size()), report);
        Box b{};
        const bool shown = waitUntil(20s, [&] {
            b = cubeOn(screen(output), desktops[output]);
            return b.maxX >= 0 && b.maxY - b.minY > 50;
        });
        EXPECT_TRUE(shown) << "no cube on the output with the pointer";
        expectNoCubeOn(other, desktops[other]);
        const int cx = area(output).x + (b.minX + b.maxX) / 2,
                  cy = area(output).y + (b.minY + b.maxY) / 2;
        ASSERT_TRUE(focusWindow(*demo, w, cx, cy));
        expectEscapeEnds(*demo, cx, cy, report);
        // Gone from the desktop before the next one opens.
        expectNoCubeOn(output, desktops[output]);
    }
    pointerOn(output, desktops[output]);
    auto demo = startDemo({"--fullscreen"});
    expectFullScreen(output);
    expectFillsMonitor(*demo, output);
    expectNoCubeOn(other, desktops[other]);
    expectEscapeEnds(*demo, area(output).x + area(output).width / 2,
                     area(output).y + area(output).height / 2, report);
    EXPECT_TRUE(compositor_->running()) << compositor_->log();
}

CompositorScale twoOutputs(int secondScale)
{
    CompositorScale s;
    s.outputs = 2;
    s.secondScale = secondScale;
    return s;
}

// The first output at a scale of 2, the second at 1: nested KWin (5.27
// and 6.3) does not take the pointer over a scaled output right of
// another one (docs/desktops.md).
const CompositorScale twoScalesFirstAt2 = {2, false, false, false, 2, 1};

INSTANTIATE_TEST_SUITE_P(
    TwoOutputs, MonitorsDesktopTest,
    ::testing::Values(
        DesktopCase{"weston_two", CompositorKind::weston, twoOutputs(0), 1, 1},
        DesktopCase{"kwin_two", CompositorKind::kwin, twoOutputs(0), 1, 1},
        DesktopCase{"weston_two_first", CompositorKind::weston, twoOutputs(0), 1, 0},
        DesktopCase{"kwin_two_first", CompositorKind::kwin, twoOutputs(0), 1, 0},
        DesktopCase{"mutter_two_first", CompositorKind::mutter, twoOutputs(0), 1, 0},
        DesktopCase{"mutter_two", CompositorKind::mutter, twoOutputs(0), 1, 1},
        DesktopCase{"weston_two_scales", CompositorKind::weston, twoOutputs(2), 1, 1},
        DesktopCase{"kwin_two_scales", CompositorKind::kwin, twoScalesFirstAt2, 1, 1},
        DesktopCase{"weston_two_scales_first", CompositorKind::weston, twoOutputs(2), 1, 0},
        DesktopCase{"kwin_two_scales_first", CompositorKind::kwin, twoScalesFirstAt2, 1, 0},
        DesktopCase{"mutter_two_scales_first", CompositorKind::mutter, twoOutputs(2), 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// weston scales X11 programs itself; KWin as Plasma runs it with X11
// programs scaling themselves, mutter as GNOME runs it at 200 % (Xft.dpi
// from its settings daemon), with its fractional-scaling layout (it scales
// X11 programs), and with native Xwayland scaling (they scale themselves).
INSTANTIATE_TEST_SUITE_P(
    Scale2, ScaledDesktopTest,
    ::testing::Values(
        DesktopCase{"weston_scale2", CompositorKind::weston, {2, false, false, false}, 2},
        DesktopCase{"kwin_scale2", CompositorKind::kwin, {2, true, false, false}, 2},
        DesktopCase{"mutter_scale2", CompositorKind::mutter, {2, true, false, false}, 2},
        DesktopCase{
            "mutter_framebuffer_scale2", CompositorKind::mutter, {2, false, true, false}, 1},
        DesktopCase{"mutter_native_scale2", CompositorKind::mutter, {2, true, true, true}, 1}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace

int main(int argc, char** argv)
{
    if (!enterPrivateNamespace(argc, argv, &noNamespace) && noNamespace.empty())
        noNamespace = "no private namespace";
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    endOtherProcesses();
    return status;
}
