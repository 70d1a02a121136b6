// The real program's frames judged by the in-process render: the demo runs
// on an Xvfb server of its own with its clock held at one pose by the frame
// probe, keys typed through XTEST; what its window shows must equal, pixel
// for pixel, the frame drawn here at the same pose with the GL state those
// keys should leave. Part of scene_test on X11, next to the in-process
// render it compares with.

// gtest first: the X11 headers define macros it cannot take.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdio>

#include "app/startup.h"
#include "support/demo.h"
#include "support/scene_render.h"
#include "support/stdout_capture.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
struct RealFrameCase {
    const char* name;
    const char* keys; // typed into the window, one after the other
    int poseMs;       // the clock the pose is taken at
    bool wireframe;   // what the keys should have left on
    bool smoothing;
};

// The GL state the keys should leave, set here by hand rather than by the
// program's own key handler, so that a fault there shows in the frame.
void setExpectedState(bool wireframe, bool smoothing)
{
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    for (GLenum cap : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_BLEND})
        smoothing ? glEnable(cap) : glDisable(cap);
}

class RealFrameTest : public ::testing::TestWithParam<RealFrameCase> {
  protected:
    // The in-process frames are drawn in a window of the demo's own size,
    // in a context of their own with the fixed rendering state of start-up
    // (its report is not this test's business): smoothed lines fall on
    // slightly different pixels in a larger window.
    static void SetUpTestSuite()
    {
        mainWindow_ = glutGetWindow();
        glutInitWindowSize(demoSize, demoSize);
        frameWindow_ = glutCreateWindow("taravelle in-process frames");
        captureStdout(setupRendering);
        glutSetWindow(mainWindow_);
    }
    static void TearDownTestSuite()
    {
        glutDestroyWindow(frameWindow_);
        glutSetWindow(mainWindow_);
    }
    void SetUp() override
    {
        glutSetWindow(frameWindow_);
        resetScene();
        startXvfbForTest(&server_);
    }
    void TearDown() override
    {
        resetScene();
        glutSetWindow(mainWindow_);
    }

    static const int demoSize = 350; // the demo's default window, pixels
    static int mainWindow_, frameWindow_;
    std::unique_ptr<XServer> server_;
};

int RealFrameTest::mainWindow_ = 0;
int RealFrameTest::frameWindow_ = 0;

// The GLX attribute `name` of the visual window `w` was made with.
int visualAttribute(Display* dpy, Window w, int name)
{
    XWindowAttributes attrs = {};
    XGetWindowAttributes(dpy, w, &attrs);
    XVisualInfo wanted = {};
    wanted.visualid = XVisualIDFromVisual(attrs.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask, &wanted, &count);
    int value = -1;
    if (info != nullptr && glXGetConfig(dpy, info, name, &value) != 0)
        value = -1;
    if (info != nullptr)
        XFree(info);
    return value;
}

int pixelsApart(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int apart = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        apart += !(a.pixels[i] == b.pixels[i]);
    return apart;
}

TEST_P(RealFrameTest, WindowShowsTheInProcessFrameOfThePose)
{
    const RealFrameCase& c = GetParam();
    Demo demo(
        server_->display(), {"--window"},
        {preloading({"libframe_probe.so"}), "TARAVELLE_PROBE_POSE_MS=" + std::to_string(c.poseMs)});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    // What the cube's faces are sorted by: a double-buffered window with a
    // depth buffer, as the toolkit was asked for.
    EXPECT_GE(visualAttribute(demo.x().get(), w, GLX_DEPTH_SIZE), 16) << "depth bits";
    EXPECT_EQ(visualAttribute(demo.x().get(), w, GLX_DOUBLEBUFFER), 1);

    const std::string keys = c.keys;
    if (!keys.empty())
        demo.type(w, keys);
    setExpectedState(c.wireframe, c.smoothing);
    const Image expected = renderScene(turnedBy({0, 0, 0}, c.poseMs), demoSize, demoSize);

    Image shown;
    EXPECT_TRUE(waitUntil(20s,
                          [&] {
                              shown = demo.x().grab(w);
                              return pixelsApart(shown, expected) == 0;
                          }))
        << pixelsApart(shown, expected)
        << " of 122500 pixels differ from the in-process frame (-1: another size, " << shown.width
        << "x" << shown.height << ")";
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, RealFrameTest,
    ::testing::Values(RealFrameCase{"Filled", "", 600, false, false},
                      RealFrameCase{"FilledAtAnotherPose", "", 2345, false, false},
                      RealFrameCase{"Wireframe", "2", 600, true, false},
                      RealFrameCase{"WireframeSmoothed", "2 1", 600, true, true},
                      RealFrameCase{"FilledSmoothed", "1", 2345, false, true},
                      RealFrameCase{"BothKeysTwiceRestore", "2 1 1 2", 600, false, false}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
