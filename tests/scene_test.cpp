// In-process tests of the scene and keyboard callbacks on a real Mesa
// context: pixels of rendered frames, projection arguments, GL state.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/startup.h"
#include "input/keys.h"
#include "scene/scene.h"
#include "scene_state/scene_state.h"
#include "support/gl_env.h"
#include "support/gl_hooks.h"
#include "support/process.h"

namespace {
const Rgb black = {0, 0, 0};
const Rgb cyan = {0, 255, 255};
const Rgb green = {0, 255, 0};
const Rgb red = {255, 0, 0};
const Rgb blue = {0, 0, 255};
const Rgb magenta = {255, 0, 255};
const Rgb yellow = {255, 255, 0};

std::string show(Rgb c)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", c.r, c.g, c.b);
    return buf;
}

// Runs `f` with standard output sent to a file and returns what it printed.
template <typename F> std::string captureStdout(F f)
{
    const std::string dir = makeTempDir();
    const std::string path = dir + "/out";
    std::fflush(stdout);
    const int saved = dup(1);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    const std::string text = readFile(path);
    removeTree(dir);
    return text;
}

void resetSceneState()
{
    angleX = angleY = angleZ = 0.0f;
    antialiasing = false;
    polygonMode = GL_FILL;
    fullScreen = false;
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Side in pixels of the cube's front face, seen square-on from 5 units
// away through a 45-degree vertical field of view, in a view `height` high.
double frontFaceSide(int height)
{
    const double pi = std::acos(-1.0);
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
            const double dx = x + 0.5 - img.width / 2.0;
            const double dy = img.height / 2.0 - (y + 0.5); // upwards
            const double u = dx * std::cos(t) + dy * std::sin(t);
            const double v = -dx * std::sin(t) + dy * std::cos(t);
            const double d = std::max(std::fabs(u), std::fabs(v));
            Rgb want;
            if (d < half - 1.0)
                want = colour;
            else if (d > half + 1.0)
                want = black;
            else
                continue;
            if (!(img.at(x, y) == want)) {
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
    static void SetUpTestSuite()
    {
        captureStdout([] { setupRendering(); });
    }
    void SetUp() override
    {
        resetSceneState();
        hooks::scriptedClock = false;
    }
    void TearDown() override
    {
        resetSceneState();
        hooks::scriptedClock = false;
        hooks::recordCapabilities = false;
    }

    static const Image& render(float ax, float ay, float az, int width, int height)
    {
        angleX = ax;
        angleY = ay;
        angleZ = az;
        resizeView(width, height);
        const int before = hooks::swaps;
        renderFrame();
        EXPECT_EQ(hooks::swaps, before + 1) << "one swap per frame";
        return hooks::lastFrame;
    }
};

// ---- start-up state ---------------------------------------------------

TEST_F(SceneTest, SetupRenderingPrintsDriverReportAndLegendAndSetsFixedState)
{
    hooks::scriptedClock = true;
    hooks::clockNow = 4321;
    lastTime = 0;
    glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
    glShadeModel(GL_FLAT);
    glDisable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);

    const std::string printed = captureStdout([] { setupRendering(); });

    const std::string expected =
        std::string(reinterpret_cast<const char*>(glGetString(GL_VENDOR))) + "\n" +
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + "\n" +
        reinterpret_cast<const char*>(glGetString(GL_VERSION)) + "\n" +
        "\nTouches :\n"
        "\tESC - Quitter\n"
        "\t1 - Activation/Arret de l'antialiasing\n"
        "\t2 - Activation/Arret du mode filaire\n";
    EXPECT_EQ(printed, expected);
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
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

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
    const char* name;
    float ax, ay, az;
    Rgb front;
    double turn; // degrees the face appears turned on screen
};

class FrontFaceTest : public SceneTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FrontFaceTest, ShowsOnlyTheExpectedFaceAsACentredSquare)
{
    const FaceCase& c = GetParam();
    expectCentredSquare(render(c.ax, c.ay, c.az, 350, 350), c.front, c.turn);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, FrontFaceTest,
    ::testing::Values(FaceCase{"Still", 0, 0, 0, green, 0},
                      FaceCase{"X90BringsTheTop", 90, 0, 0, blue, 0},
                      FaceCase{"Y90BringsTheLeft", 0, 90, 0, magenta, 0},
                      FaceCase{"X180BringsTheBack", 180, 0, 0, cyan, 0},
                      FaceCase{"X270BringsTheBottom", 270, 0, 0, red, 0},
                      FaceCase{"Y270BringsTheRight", 0, 270, 0, yellow, 0},
                      FaceCase{"ZAloneTurnsTheFrontFace", 0, 0, 30, green, 30},
                      FaceCase{"ZAloneAt70", 0, 0, 70, green, 70}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST_P(ViewportTest, FrontFaceStaysSquareAndCentred)
{
    const ViewCase& c = GetParam();
    const Image& img = render(0, 0, 0, c.width, c.height);
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    expectCentredSquare(img, green);
    EXPECT_DOUBLE_EQ(hooks::lastPerspective.aspect, static_cast<double>(c.width) / c.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewportTest,
                         ::testing::Values(ViewCase{"Square", 350, 350},
                                           ViewCase{"GameMode4By3", 640, 480},
                                           ViewCase{"Wide", 800, 300},
                                           ViewCase{"Tall", 400, 700}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ProjectionArgumentsAreExact)
{
    resizeView(640, 480);
    EXPECT_EQ(hooks::lastPerspective.fovy, 45.0);
    EXPECT_EQ(hooks::lastPerspective.aspect, 640.0 / 480.0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(hooks::lastPerspective.zNear),
              std::bit_cast<std::uint64_t>(0x1.99999ap-4)) // 0.1f widened to double
        << "near plane is 0.1 in single precision";
    EXPECT_EQ(hooks::lastPerspective.zFar, 20.0);
}

TEST_F(SceneTest, HeightZeroGivesOnePixelViewportAndAspectEqualToWidth)
{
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
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_TEXTURE);
    resizeView(350, 350);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
}

TEST_F(SceneTest, DrawCubeRestoresTheMatrixAndHonoursItsArguments)
{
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
    EXPECT_EQ(depthBefore, depthAfter);

    // The front face covers the quadrant up and right of the centre.
    const int side = static_cast<int>(frontFaceSide(350) / 2.0); // half of an edge-2 face
    unsigned char px[3];
    glReadBuffer(GL_BACK);
    glReadPixels(175 + side / 2, 175 + side / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), green);
    glReadPixels(175 - side / 2, 175 - side / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), black);
    glReadPixels(175 + side + 3, 175 + side / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), black);
}

TEST_F(SceneTest, FrameIsTheSameAcrossRenders)
{
    const Image first = render(33, 66, 99, 350, 350);
    const Image second = render(33, 66, 99, 350, 350);
    EXPECT_TRUE(first.pixels == second.pixels);
    const Image moved = render(34, 66, 99, 350, 350);
    EXPECT_FALSE(first.pixels == moved.pixels);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}
