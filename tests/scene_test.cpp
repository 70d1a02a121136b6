// In-process tests of the scene and keyboard callbacks on a real Mesa
// context: pixels of rendered frames, projection arguments, GL state.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "input/keys.h"
#include "scene/scene.h"
#include "scene_state/scene_state.h"
#include "support/colours.h"
#include "support/driver.h"
#include "support/gl_env.h"
#include "support/gl_hooks.h"
#include "support/inert_keys.h"
#include "support/scene_render.h"
#include "support/stdout_capture.h"

namespace {
// Formats a colour for failure messages. With components up to 255 the longest text, "(255, 255,
// 255)", takes 16 bytes with its terminator, so the buffer has room to spare.
std::string show(Rgb c)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", c.r, c.g, c.b);
    return buf;
}

// Side in pixels of the cube's front face, seen square-on from 5 units
// away through a 45-degree vertical field of view, in a view `height` high.
double frontFaceSide(int height)
{
    const double pi = std::acos(-1.0);
    // The focal factor is the cotangent of half the field of view, about 2.414. An edge of 2 seen
    // from 5 units away then spans 2.414 * 2 / 5 = 0.966 of half the view's height, which is about
    // 169 pixels in a view 350 high.
    const double focal = 1.0 / std::tan(22.5 * pi / 180.0);
    return focal * (2.0 / 5.0) * height / 2.0;
}

// Expects a centred square of `colour`, turned by `degrees` counter-clockwise
// on screen, on black. Pixels within one pixel of the square's edge may be
// either.
void expectCentredSquare(const Image& img, Rgb colour, double degrees = 0.0)
{
    const double half = frontFaceSide(img.height) / 2.0;
    const double t = degrees * std::acos(-1.0) / 180.0;
    int wrong = 0;
    std::string first;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Distances are taken from the pixel's centre, hence the added 0.5, to the middle of
            // the image. Row 0 is the top of the image, so the vertical distance changes sign to
            // point upwards.
            const double dx = x + 0.5 - img.width / 2.0;
            const double dy = img.height / 2.0 - (y + 0.5); // upwards
            // Turns the pixel back by `degrees` into the square's own axes, so the test for a
            // tilted square is the same as for an upright one.
            const double u = dx * std::cos(t) + dy * std::sin(t);
            const double v = -dx * std::sin(t) + dy * std::cos(t);
            // The larger of the two distances is constant along the outline of a square, so
            // comparing it with half the side tells inside from outside. At height 350, half is
            // about 84.5: pixels below 83.5 must have the colour and those above 85.5 must be
            // black.
            const double d = std::max(std::fabs(u), std::fabs(v));
            Rgb want;
            if (d < half - 1.0)
                want = colour;
            else if (d > half + 1.0)
                want = black;
            else
                continue;
            if (!(img.at(x, y) == want)) {
                // Wrong pixels are counted and just the first is described, so a bad frame gives
                // one readable failure instead of thousands.
                if (wrong++ == 0)
                    first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            show(img.at(x, y)) + ", expected " + show(want);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << first;
}

class SceneTest : public ::testing::Test {
  protected:
    // GoogleTest runs this once before the first test of each suite, and the parameterised
    // fixtures derived from this class inherit it. The start-up text is captured to keep it out of
    // the test output.
    static void SetUpTestSuite()
    {
        captureStdout([] { setupRendering(); });
    }
    // GL state and the scene's globals outlive a test, so each test starts from a reset instead of
    // relying on the one before.
    void SetUp() override
    {
        resetScene();
        hooks::scriptedClock = false;
    }
    // A failed ASSERT returns from the test body at once, so the hooks are switched off here,
    // where it happens on that path too.
    void TearDown() override
    {
        resetScene();
        hooks::scriptedClock = false;
        hooks::recordCapabilities = false;
    }

    // Hands back a reference, so a test that compares two frames first copies each into an Image
    // of its own.
    static const Image& render(float ax, float ay, float az, int width, int height)
    {
        return renderScene({ax, ay, az}, width, height);
    }
};

// ---- start-up state ---------------------------------------------------

TEST_F(SceneTest, SetupRenderingPrintsDriverReportAndLegendAndSetsFixedState)
{
    // The clock, lastTime and the GL settings below are first given values other than the expected
    // ones, so the checks cannot pass on state left by the suite's own start-up call.
    hooks::scriptedClock = true;
    hooks::clockNow = 4321;
    lastTime = 0;
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glShadeModel(GL_FLAT);
    glDisable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);

    const std::string printed = captureStdout([] { setupRendering(); });

    // glGetString returns unsigned characters, hence the cast. Building the expected report from
    // the current driver's strings keeps the test independent of the Mesa version.
    auto string = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    EXPECT_EQ(printed,
              expectedReport({string(GL_VENDOR), string(GL_RENDERER), string(GL_VERSION)}));
    EXPECT_EQ(lastTime, 4321) << "the clock is sampled at the end of start-up";

    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 0.0f);
    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS) << "the library's default depth function";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // Culling must stay off for the wireframe test, which expects to see the outline of the face
    // turned away from the camera.
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The step is 1300 - 1000 = 300 ms. X and Y turn one degree per 15 ms and reach 20; Z turns one
// degree per 10 ms and reaches 30. The hex floats are those values exactly.
TEST_F(SceneTest, FirstStepAfterStartUpMeasuresFromTheClockSample)
{
    hooks::scriptedClock = true;
    hooks::clockNow = 1000;
    captureStdout([] { setupRendering(); });
    hooks::clockNow = 1300;
    advanceRotation();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleX), std::bit_cast<std::uint32_t>(0x1.4p+4f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleY), std::bit_cast<std::uint32_t>(0x1.4p+4f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleZ), std::bit_cast<std::uint32_t>(0x1.ep+4f));
    EXPECT_EQ(lastTime, 1300);
}

// ---- frames ------------------------------------------------------------

struct FaceCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // just letters, digits or underscores.
    const char* name;
    float ax, ay, az;
    Rgb front;
    double turn; // degrees the face appears turned on screen
};

// Takes the start-up, reset and render helper from SceneTest and adds the table row as parameter.
class FrontFaceTest : public SceneTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FrontFaceTest, ShowsOnlyTheExpectedFaceAsACentredSquare)
{
    const FaceCase& c = GetParam();
    expectCentredSquare(render(c.ax, c.ay, c.az, 350, 350), c.front, c.turn);
}

// A turn of 90 degrees about X carries the +y face to +z, towards the camera; 90 degrees about Y
// does the same for the -x face. Quarter turns leave the square upright, so its colour is what
// tells the faces apart. The Z rows keep the green face and check the direction and size of the
// tilt.
INSTANTIATE_TEST_SUITE_P(Angles, FrontFaceTest,
                         ::testing::Values(FaceCase{"Still", 0, 0, 0, green, 0},
                                           FaceCase{"X90BringsTheTop", 90, 0, 0, blue, 0},
                                           FaceCase{"Y90BringsTheLeft", 0, 90, 0, magenta, 0},
                                           FaceCase{"X180BringsTheBack", 180, 0, 0, cyan, 0},
                                           FaceCase{"X270BringsTheBottom", 270, 0, 0, red, 0},
                                           FaceCase{"Y270BringsTheRight", 0, 270, 0, yellow, 0},
                                           FaceCase{"ZAloneTurnsTheFrontFace", 0, 0, 30, green, 30},
                                           FaceCase{"ZAloneAt70", 0, 0, 70, green, 70}),
                         [](const auto& info) { return std::string(info.param.name); });

// OpenGL multiplies each new rotation on the right, so the one called last acts on the cube first.
// Here the Y turn leaves the +y face on top, and the X turn then brings it to the front.
TEST_F(SceneTest, RotationsApplyInXYZOrder)
{
    // Turning by X then Y (in call order) keeps the top face in front at 90
    // and 90; calling them the other way round would bring the left face.
    expectCentredSquare(render(90, 90, 0, 350, 350), blue);
}

struct ViewCase {
    const char* name;
    int width, height;
};

class ViewportTest : public SceneTest, public ::testing::WithParamInterface<ViewCase> {};

// The face's size in pixels depends on the height alone: the aspect ratio divides the horizontal
// scale by width / height, and the viewport multiplies it by the width again. A wrong aspect would
// stretch the square sideways.
TEST_P(ViewportTest, FrontFaceStaysSquareAndCentred)
{
    const ViewCase& c = GetParam();
    const Image& img = render(0, 0, 0, c.width, c.height);
    // The pixel check takes its expected size from the image itself, so a frame of the wrong size
    // has to stop the test here.
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    expectCentredSquare(img, green);
    EXPECT_DOUBLE_EQ(hooks::lastPerspective.aspect, static_cast<double>(c.width) / c.height);
}

// The expected sides are about 169, 232, 145 and 338 pixels. The tall view is the tightest fit,
// with 338 pixels in a width of 400.
INSTANTIATE_TEST_SUITE_P(Sizes, ViewportTest,
                         ::testing::Values(ViewCase{"Square", 350, 350},
                                           ViewCase{"GameMode4By3", 640, 480},
                                           ViewCase{"Wide", 800, 300}, ViewCase{"Tall", 400, 700}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ProjectionArgumentsAreExact)
{
    resizeView(640, 480);
    EXPECT_EQ(hooks::lastPerspective.fovy, 45.0);
    EXPECT_EQ(hooks::lastPerspective.aspect, 640.0 / 480.0);
    // The bits are compared because a double 0.1, 0x1.999999999999ap-4, differs from the expected
    // value only far down the mantissa.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(hooks::lastPerspective.zNear),
              std::bit_cast<std::uint64_t>(0x1.99999ap-4)) // 0.1f widened to double
        << "near plane is 0.1 in single precision";
    EXPECT_EQ(hooks::lastPerspective.zFar, 20.0);
}

TEST_F(SceneTest, CameraStandsSixUnitsUpTheZAxisLookingAtTheCentre)
{
    // The angles are not zero, so turning the camera instead of the cube would change the recorded
    // arguments.
    render(10, 20, 30, 350, 350);
    const double expected[9] = {0, 0, 6, 0, 0, 0, 0, 1, 0}; // eye, centre, up
    // Comparing bits also tells -0.0 from 0.0, which == treats as equal.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(hooks::lastLookAt[i]),
                  std::bit_cast<std::uint64_t>(expected[i]))
            << "argument " << i << " is " << hooks::lastLookAt[i];
}

TEST_F(SceneTest, HeightZeroGivesOnePixelViewportAndAspectEqualToWidth)
{
    // A height of zero would make the aspect a division by zero. Treated as 1, it gives 300 / 1 =
    // 300.
    resizeView(300, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 1);
    EXPECT_EQ(hooks::lastPerspective.aspect, 300.0);
    EXPECT_TRUE(std::isfinite(hooks::lastPerspective.aspect));
}

TEST_F(SceneTest, ResizeLeavesModelviewCurrentAndReset)
{
    glMatrixMode(GL_MODELVIEW);
    // The modelview matrix is dirtied and the texture matrix made current, so the test passes only
    // if resizeView selects and resets the modelview matrix itself.
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_TEXTURE);
    resizeView(350, 350);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Elements 0, 5, 10 and 15 of the 16 are the diagonal, so this expects the identity matrix.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
}

TEST_F(SceneTest, DrawCubeRestoresTheMatrixAndHonoursItsArguments)
{
    // resizeView leaves the modelview matrix as the identity, so the gluLookAt below is the sole
    // transform in force before the cube is drawn.
    resizeView(350, 350);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gluLookAt(0, 0, 6, 0, 0, 0, 0, 1, 0);
    GLfloat before[16], after[16];
    GLint depthBefore = 0, depthAfter = 0;
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

    drawCube(0, 0, 0, 1); // unit cube, front face z = 1 spanning x and y from 0 to 1

    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << "element " << i;
    // The matrices could match even if a push had no pop, so the stack depth is checked as well. A
    // leak of one level per frame would soon overflow the stack.
    EXPECT_EQ(depthBefore, depthAfter);

    // The front face covers the quadrant up and right of the centre.
    const int side = static_cast<int>(frontFaceSide(350) / 2.0); // half of an edge-2 face
    unsigned char px[3];
    glReadBuffer(GL_BACK);
    // Samples (217, 217), the middle of the quadrant. glReadPixels counts rows from the bottom, so
    // larger y is higher up.
    glReadPixels(175 + side / 2, 175 + side / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), green);
    // Samples (133, 133), which an edge-2 cube centred on the origin would colour, so this checks
    // that the position arguments are used.
    glReadPixels(175 - side / 2, 175 - side / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), black);
    // Samples x = 262, just past the face's right edge at about 259.5. An edge of 2 from the same
    // corner would reach about 344 and colour it.
    glReadPixels(175 + side + 3, 175 + side / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), black);
}

TEST_F(SceneTest, FrameIsTheSameAcrossRenders)
{
    const Image first = render(33, 66, 99, 350, 350);
    const Image second = render(33, 66, 99, 350, 350);
    EXPECT_TRUE(first.pixels == second.pixels);
    // One degree more on X must change the picture, which shows that the equality above does not
    // come from blank or stale frames.
    const Image moved = render(34, 66, 99, 350, 350);
    EXPECT_FALSE(first.pixels == moved.pixels);
}

// ---- animation ---------------------------------------------------------

// Expected angles come from tests/tools/derive_angles.py, which rounds
// exact rational arithmetic as extended precision would.
struct StepCase {
    const char* name;
    float ax, ay, az; // before the step, degrees
    int delta;        // milliseconds
    // Written as hex floats in the table, so the expected bits do not depend on decimal rounding.
    float ex, ey, ez; // after the step
};

// The step alone: a pure function of the angles and the time passed.
class StepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepTest, TurnsEachAngleToTheExactFloat)
{
    const StepCase& c = GetParam();
    const TurnAngles to = turnedBy({c.ax, c.ay, c.az}, c.delta);
    // Bits are compared so that a result one unit off in the last place, or a -0 where 0 is
    // expected, fails. The hexfloat output makes such a difference visible.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to.x), std::bit_cast<std::uint32_t>(c.ex))
        << std::hexfloat << "x " << to.x << ", expected " << c.ex;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to.y), std::bit_cast<std::uint32_t>(c.ey))
        << std::hexfloat << "y " << to.y << ", expected " << c.ey;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(to.z), std::bit_cast<std::uint32_t>(c.ez))
        << std::hexfloat << "z " << to.z << ", expected " << c.ez;
}

// The idle callback takes the time passed from the clock, stores the step's
// angles and asks for a redraw.
TEST_F(SceneTest, IdleStepStoresTheStepOfTheTimePassedAndAsksForARedraw)
{
    // The step is 6710 - 5000 = 1710 ms from the angles of the ExtendedPrecisionX case, so the
    // results must be that case's exact floats. This ties the callback to turnedBy.
    hooks::scriptedClock = true;
    lastTime = 5000;
    hooks::clockNow = 6710;
    angleX = 0x1.06baa8p+3f;
    angleY = 0x1.57c8f4p+5f;
    angleZ = 0x1.06baa8p+3f;
    const int redraws = hooks::redisplayRequests;
    advanceRotation();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleX), std::bit_cast<std::uint32_t>(0x1.e8d756p+6f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleY), std::bit_cast<std::uint32_t>(0x1.39f23cp+7f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleZ), std::bit_cast<std::uint32_t>(0x1.666baap+7f));
    EXPECT_EQ(lastTime, 6710);
    EXPECT_EQ(hooks::redisplayRequests, redraws + 1) << "every step asks for a redraw";
}

// X and Y gain delta / 15 degrees and Z gains delta / 10; a sum of 360 or more becomes 0 and does
// not wrap. With 900 ms the gains are 60, 60 and 90: 300 reaches 360 and becomes 0, 0.5 becomes
// 60.5, and 350 passes 360 and becomes 0 instead of 80.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(
        StepCase{"ZeroStepFromZero", 0, 0, 0, 0, 0, 0, 0},
        StepCase{"ZeroStepKeepsAngles", 12.25f, 200.5f, 359.75f, 0, 0x1.88p+3f, 0x1.91p+7f,
                 0x1.67cp+8f},
        StepCase{"OneMillisecond", 0, 0, 0, 1, 0x1.111112p-4f, 0x1.111112p-4f, 0x1.99999ap-4f},
        // Single precision would give 0x1.dddde0p-2 for X and Y.
        StepCase{"SevenMilliseconds", 0, 0, 0, 7, 0x1.ddddde0p-2f, 0x1.ddddde0p-2f, 0x1.666666p-1f},
        StepCase{"ThreeMilliseconds", 0, 0, 0, 3, 0x1.99999ap-3f, 0x1.99999ap-3f, 0x1.333334p-2f},
        // X lands exactly on 360 and Z crosses it: both become 0.
        StepCase{"LandsOnAndCrosses360", 300, 0.5f, 350, 900, 0, 0x1.e4p+5f, 0},
        StepCase{"JustBelow360Stays", 359.875f, 359.875f, 359.875f, 1, 0x1.67f112p+8f,
                 0x1.67f112p+8f, 0x1.67f99ap+8f},
        StepCase{"CrossingDropsTheExcess", 359.5f, 359.875f, 359.9f, 15, 0, 0, 0},
        // 5500/15 is about 367 and 5500/10 is 550: all three snap to 0.
        StepCase{"LongStepSnapsAllToZero", 0, 0, 0, 5500, 0, 0, 0},
        // Double arithmetic gives 0x1.e8d754p+6 for X, single 0x1.e8d758p+6
        // for X and 0x1.39f23ep+7 for Y.
        StepCase{"ExtendedPrecisionX", 0x1.06baa8p+3f, 0x1.57c8f4p+5f, 0x1.06baa8p+3f, 1710,
                 0x1.e8d756p+6f, 0x1.39f23cp+7f, 0x1.666baap+7f},
        // Double gives 0x1.df035cp+7 for X; single 0x1.df0360p+7 and 0x1.608568p+7.
        StepCase{"ExtendedPrecisionXAgain", 0x1.3e06bap+6f, 0x1.042b34p+4f, 10, 2400,
                 0x1.df035ep+7f, 0x1.608566p+7f, 0x1.f4p+7f},
        StepCase{"SixteenMilliseconds", 100, 100, 100, 16, 0x1.944444p+6f, 0x1.944444p+6f,
                 0x1.966666p+6f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, StepStaysRightWhenTheMillisecondCountWraps)
{
    hooks::scriptedClock = true;
    lastTime = INT_MAX - 5;
    // Five ticks reach INT_MAX, one wraps to INT_MIN and ten more follow. Subtracting these as
    // signed ints would overflow, which C++ leaves undefined; modulo 2^32 the difference is 16,
    // giving 16 / 15 and 1.6 degrees.
    hooks::clockNow = INT_MIN + 10; // 16 ms later, past the wrap
    advanceRotation();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleX), std::bit_cast<std::uint32_t>(0x1.111112p+0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleY), std::bit_cast<std::uint32_t>(0x1.111112p+0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleZ), std::bit_cast<std::uint32_t>(0x1.99999ap+0f));
    EXPECT_EQ(lastTime, INT_MIN + 10);
}

TEST_F(SceneTest, TwoStepsInTheSameMillisecondChangeNothingButRedraw)
{
    hooks::scriptedClock = true;
    lastTime = 100;
    hooks::clockNow = 130;
    advanceRotation();
    const float x = angleX, y = angleY, z = angleZ;
    // Counted after the first step, so the final check covers the second step alone, whose time
    // passed is zero.
    const int redraws = hooks::redisplayRequests;
    advanceRotation();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleX), std::bit_cast<std::uint32_t>(x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleY), std::bit_cast<std::uint32_t>(y));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(angleZ), std::bit_cast<std::uint32_t>(z));
    EXPECT_EQ(hooks::redisplayRequests, redraws + 1);
}

TEST_F(SceneTest, AnglesStayInRangeOverManySteps)
{
    hooks::scriptedClock = true;
    lastTime = 0;
    hooks::clockNow = 0;
    for (int i = 0; i < 20000; ++i) {
        // 7919 and 97 share no factor, so any 97 steps in a row take each length from 0 to 96 ms
        // once, 4656 ms together. The run covers about 960 seconds of scripted time, in which X
        // passes 360 well over a hundred times.
        hooks::clockNow += (i * 7919) % 97; // uneven steps, 0 to 96 ms
        advanceRotation();
        // ASSERT stops at the first angle out of range, where EXPECT could report thousands.
        ASSERT_GE(angleX, 0.0f);
        ASSERT_LT(angleX, 360.0f);
        ASSERT_GE(angleY, 0.0f);
        ASSERT_LT(angleY, 360.0f);
        ASSERT_GE(angleZ, 0.0f);
        ASSERT_LT(angleZ, 360.0f);
    }
}

// ---- keyboard ----------------------------------------------------------

const GLenum smoothingCaps[] = {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_BLEND};

TEST_F(SceneTest, KeyOneSwitchesSmoothingAndBlendingTogetherInOrder)
{
    const int redraws = hooks::redisplayRequests;
    hooks::recordCapabilities = true;
    handleKey('1', 10, 20);
    EXPECT_TRUE(antialiasing);
    for (GLenum cap : smoothingCaps)
        EXPECT_TRUE(glIsEnabled(cap)) << "cap 0x" << std::hex << cap;
    handleKey('1', 0, 0);
    EXPECT_FALSE(antialiasing);
    for (GLenum cap : smoothingCaps)
        EXPECT_FALSE(glIsEnabled(cap)) << "cap 0x" << std::hex << cap;
    // Recording ends before the comparison, so the list holds just the calls made during the two
    // key presses.
    hooks::recordCapabilities = false;

    // An enable is recorded as the capability's value and a disable as its negative. Comparing the
    // whole list catches a wrong order and any extra or repeated call.
    const std::vector<long> expected = {GL_POINT_SMOOTH,    GL_LINE_SMOOTH,   GL_POLYGON_SMOOTH,
                                        GL_BLEND,           -GL_POINT_SMOOTH, -GL_LINE_SMOOTH,
                                        -GL_POLYGON_SMOOTH, -GL_BLEND};
    EXPECT_EQ(hooks::capabilityCalls, expected);
    // The list is shared between tests and the comparison needs it to start empty, so it is
    // emptied after use.
    hooks::capabilityCalls.clear();

    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE) << "the blend function stays the default";
    EXPECT_EQ(dst, GL_ZERO);
    EXPECT_EQ(hooks::redisplayRequests, redraws) << "keys ask for no redraw";
}

TEST_F(SceneTest, KeyTwoAlternatesFilledAndWireframeForBothFaces)
{
    const int redraws = hooks::redisplayRequests;
    GLint mode[2];
    handleKey('2', 0, 0);
    // The scene's own variable and the GL state are checked separately, since one could change
    // without the other.
    EXPECT_EQ(polygonMode, static_cast<std::uint32_t>(GL_LINE));
    // This query fills two values, the mode for front faces and the one for back faces, hence the
    // array of two.
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(mode[1], GL_LINE);
    handleKey('2', 0, 0);
    EXPECT_EQ(polygonMode, static_cast<std::uint32_t>(GL_FILL));
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(mode[1], GL_FILL);
    EXPECT_EQ(hooks::redisplayRequests, redraws);
}

// After the keys 1, 2, 1 smoothing is off again while wireframe, pressed once, is still on.
// Neither key may reset the other's switch.
TEST_F(SceneTest, SwitchesAreIndependent)
{
    handleKey('1', 0, 0);
    handleKey('2', 0, 0);
    handleKey('1', 0, 0);
    EXPECT_FALSE(antialiasing);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode[2];
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(polygonMode, static_cast<std::uint32_t>(GL_LINE));
}

// The GL state and scene variables that a key could disturb, gathered so that before and after
// compare in one step.
struct GlSnapshot {
    std::vector<bool> caps;
    GLint mode[2], blendSrc, blendDst, depthFunc;
    bool aa, full;
    std::uint32_t poly;
    // The angles are kept as bits, so the comparison is exact even for the sign of a zero.
    std::uint32_t ax, ay, az;
    int last, redraws;
    // Fields are compared by hand. A field added to the struct must be added here and filled in
    // snapshot(), or a change in it goes unnoticed.
    bool operator==(const GlSnapshot& o) const
    {
        return caps == o.caps && mode[0] == o.mode[0] && mode[1] == o.mode[1] &&
               blendSrc == o.blendSrc && blendDst == o.blendDst && depthFunc == o.depthFunc &&
               aa == o.aa && full == o.full && poly == o.poly && ax == o.ax && ay == o.ay &&
               az == o.az && last == o.last && redraws == o.redraws;
    }
};

GlSnapshot snapshot()
{
    // The plain fields start without a value, so each has to be set below before the snapshot is
    // compared.
    GlSnapshot s;
    for (GLenum cap : {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_BLEND, GL_DEPTH_TEST,
                       GL_CULL_FACE, GL_LIGHTING, GL_TEXTURE_2D})
        s.caps.push_back(glIsEnabled(cap));
    glGetIntegerv(GL_POLYGON_MODE, s.mode);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    s.aa = antialiasing;
    s.full = fullScreen;
    s.poly = polygonMode;
    s.ax = std::bit_cast<std::uint32_t>(angleX);
    s.ay = std::bit_cast<std::uint32_t>(angleY);
    s.az = std::bit_cast<std::uint32_t>(angleZ);
    s.last = lastTime;
    s.redraws = hooks::redisplayRequests;
    return s;
}

class OtherKeyTest : public SceneTest, public ::testing::WithParamInterface<InertKey> {};

TEST_P(OtherKeyTest, ChangesNothing)
{
    // Angles and time are set away from zero so that a key that resets them is caught.
    angleX = 12.5f;
    angleY = 100.25f;
    angleZ = 300.75f;
    lastTime = 777;
    handleKey('1', 0, 0); // a non-default start, so a reset would show too
    const GlSnapshot before = snapshot();
    handleKey(GetParam().code, 5, 5);
    EXPECT_TRUE(before == snapshot()) << "key code " << int(GetParam().code);
}

// The key code in decimal is the test's name, so inertKeys() may list a code only once.
INSTANTIATE_TEST_SUITE_P(Keys, OtherKeyTest, ::testing::ValuesIn(inertKeys()),
                         [](const auto& info) { return std::to_string(int(info.param.code)); });

TEST_F(SceneTest, WireframeDrawsAllTwelveEdgesFarSideIncludedOnBlack)
{
    const float ax = 25, ay = 35, az = 10;
    const Image filled = render(ax, ay, az, 350, 350);
    handleKey('2', 0, 0);
    const Image wire = render(ax, ay, az, 350, 350);

    // Project the cube's corners with the matrices the frame was drawn with.
    GLdouble model[16], proj[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto project = [&](int corner, double* x, double* y) {
        // Bits 0, 1 and 2 of the corner's number choose the sign of x, y and z: corner 5, binary
        // 101, is (1, -1, 1).
        const double cx = corner & 1 ? 1 : -1, cy = corner & 2 ? 1 : -1, cz = corner & 4 ? 1 : -1;
        double z;
        gluProject(cx, cy, cz, model, proj, viewport, x, y, &z);
        *y = viewport[3] - *y; // image rows run downwards
    };
    // Each edge joins corners differing in one coordinate; it belongs to two
    // faces and shows in one of their colours.
    auto faceColour = [](int axis, int side) {
        // Indexed by axis x, y, z and then by side, negative first, so faceColour(1, 1) is the +y
        // face, blue.
        const Rgb byAxis[3][2] = {{magenta, yellow}, {red, blue}, {cyan, green}};
        return byAxis[axis][side];
    };
    int edges = 0;
    for (int a = 0; a < 8; ++a) {
        for (int bit = 0; bit < 3; ++bit) {
            const int b = a | (1 << bit);
            // A bit already set means that the edge was or will be reached from its lower-numbered
            // corner. Half of the 8 * 3 = 24 pairs drop out here, leaving 12 edges.
            if (b == a)
                continue;
            ++edges;
            double x0, y0, x1, y1;
            project(a, &x0, &y0);
            project(b, &x1, &y1);
            const int mx = static_cast<int>((x0 + x1) / 2), my = static_cast<int>((y0 + y1) / 2);
            std::vector<Rgb> allowed;
            for (int axis = 0; axis < 3; ++axis) {
                // An edge running along one axis lies in a face of each of the other two. Edge 0-1
                // runs along x at negative y and z, so it may be red or cyan.
                if (axis != bit)
                    allowed.push_back(faceColour(axis, (a >> axis) & 1));
            }
            bool seen = false;
            // The line may be drawn a pixel away from the projected midpoint, so its eight
            // neighbours count as well.
            for (int dy = -1; dy <= 1 && !seen; ++dy) {
                for (int dx = -1; dx <= 1 && !seen; ++dx) {
                    const Rgb p = wire.at(mx + dx, my + dy);
                    seen = p == allowed[0] || p == allowed[1];
                }
            }
            EXPECT_TRUE(seen) << "edge " << a << "-" << b << " near (" << mx << ", " << my
                              << ") shows neither " << show(allowed[0]) << " nor "
                              << show(allowed[1]);
        }
    }
    EXPECT_EQ(edges, 12);

    int other = 0, backFaceFilled = 0, backFaceWire = 0;
    for (size_t i = 0; i < wire.pixels.size(); ++i) {
        const Rgb p = wire.pixels[i];
        // Any colour besides black and the six face colours would mean that the outlines were
        // blended or shaded.
        if (!(p == black || p == cyan || p == green || p == red || p == blue || p == magenta ||
              p == yellow))
            ++other;
        backFaceWire += p == cyan;
        // Counts cyan, the back face's colour, in the filled frame of the same angles, where the
        // nearer faces must cover it.
        backFaceFilled += filled.pixels[i] == cyan;
    }
    EXPECT_EQ(other, 0) << "outlines are drawn in the faces' own colours";
    EXPECT_EQ(backFaceFilled, 0) << "the back face is hidden when filled";
    EXPECT_GT(backFaceWire, 50) << "and its outline shows in wireframe";
    EXPECT_EQ(wire.at(175, 175), black) << "the interior is not filled";

    // A second press must bring filling back, which the solid green square confirms in pixels as
    // well as state.
    handleKey('2', 0, 0);
    expectCentredSquare(render(0, 0, 0, 350, 350), green);
}

} // namespace

// GoogleTest takes ownership of the environment and deletes it. It is registered before the run
// because its set-up comes ahead of every suite's, and SceneTest makes GL calls from its suite
// set-up on.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}
