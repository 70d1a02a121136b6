// The Windows build end to end: taravelle.exe and the Windows scene tests
// run under Wine on an Xvfb server of the test's own, driven with real key
// events. The Wine prefix is the suite's own, inside the build folder; its
// wineserver is stopped after every test, so each server starts a fresh
// Wine desktop of its own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "support/demo.h"
#include "support/driver.h"
#include "support/image.h"
#include "support/xserver.h"

using namespace std::chrono_literals;

namespace {
const std::string windowsBuild = TARAVELLE_WINDOWS_BUILD_DIR;
const std::string zipPath = TARAVELLE_SOURCE_DIR "/dist/taravelle-windows-x86_64.zip";
const char wine[] = "/usr/lib/wine/wine64";
const char wineserver[] = "/usr/lib/wine/wineserver";

// A console program's text as Windows writes it: text mode ends each line
// with CR LF.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string withoutCr(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// A test list without the parameters' bytes, which hold addresses.
std::string testNames(const std::string& list)
{
    std::istringstream lines(withoutCr(list));
    std::string names;
    for (std::string line; std::getline(lines, line);)
        names += line.substr(0, line.find("  # GetParam()")) + "\n";
    return names;
}

class WineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        prefix_ = makeTempDir(buildDir());
        ASSERT_EQ(runWine({wine, "wineboot", "-i"}), 0) << "the prefix could not be made";
        // Unmanaged windows: Wine draws their frames, and hiding one does not
        // wait for a window manager that is not there.
        ASSERT_EQ(runWine({wine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                           "/d", "N", "/f"}),
                  0);
        stopWineserver();
    }
    static void TearDownTestSuite()
    {
        stopWineserver();
        removeTree(prefix_);
    }
    void TearDown() override
    {
        stopWineserver(); // before the X server goes
    }

    static std::vector<std::string> wineEnv(const std::string& display = "")
    {
        return {"WINEPREFIX=" + prefix_, "WINEDEBUG=-all",
                display.empty() ? std::string("DISPLAY") : "DISPLAY=" + display};
    }
    static int runWine(const std::vector<std::string>& argv, const std::string& display = "",
                       std::string* out = nullptr)
    {
        Process p(argv, wineEnv(display));
        const ProcessResult r = p.wait(120s);
        if (out != nullptr)
            *out = p.out();
        return r.exited ? r.exitCode : -1;
    }
    static void stopWineserver()
    {
        Process p({wineserver, "-k"}, wineEnv());
        p.wait(30s);
        Process w({wineserver, "-w"}, wineEnv());
        w.wait(30s);
    }

    void startServer(int width, int height, int depth)
    {
        std::string why;
        server_ = XServer::startXvfb(&why, width, height, depth);
        ASSERT_TRUE(server_) << why;
    }
    std::unique_ptr<Demo> start(const std::vector<std::string>& args = {})
    {
        return std::make_unique<Demo>(server_->display(), args, wineEnv(server_->display()),
                                      std::vector<std::string>{wine},
                                      windowsBuild + "/taravelle.exe");
    }
    // The GL client area inside the window's Wine-drawn frame.
    Window clientOf(XConnection& x, Window frame)
    {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        XQueryTree(x.get(), frame, &root, &parent, &children, &n);
        const Window client = n > 0 ? children[0] : 0;
        if (children != nullptr)
            XFree(children);
        return client;
    }
    // What Windows holds of a top-level window: title, then each control as
    // class|style|text.
    std::string windowText(const std::string& title)
    {
        std::string out;
        runWine({wine, windowsBuild + "/window_text.exe", title}, server_->display(), &out);
        return withoutCr(out);
    }

    static std::string prefix_;
    std::unique_ptr<XServer> server_;
};
std::string WineTest::prefix_;

// ---- the executable --------------------------------------------------------

TEST(WindowsBinaryTest, NeedsOnlyWindowsOwnDlls)
{
    Process p({"/usr/bin/x86_64-w64-mingw32-objdump", "-p", windowsBuild + "/taravelle.exe"});
    ASSERT_TRUE(p.wait(60s).exited);
    const std::string dump = p.out();
    EXPECT_NE(dump.find("Subsystem\t\t00000003\t(Windows CUI)"), std::string::npos)
        << "a console program";
    EXPECT_NE(dump.find("Magic\t\t\t020b\t(PE32+)"), std::string::npos) << "64-bit";
    const std::set<std::string> system = {"ADVAPI32.dll", "GDI32.dll",  "GLU32.dll",
                                          "KERNEL32.dll", "msvcrt.dll", "OPENGL32.dll",
                                          "USER32.dll",   "WINMM.dll"};
    std::set<std::string> used;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("DLL Name: ");
        if (at != std::string::npos)
            used.insert(line.substr(at + 10));
    }
    for (const std::string& dll : used)
        EXPECT_TRUE(system.count(dll)) << dll << " is not one of Windows' own";
    for (const char* dll :
         {"OPENGL32.dll", "GLU32.dll", "GDI32.dll", "WINMM.dll", "USER32.dll", "KERNEL32.dll"})
        EXPECT_TRUE(used.count(dll)) << dll;
}

TEST(WindowsZipTest, HoldsTheProgramItsReadmeAndTheToolkitsLicence)
{
    Process p({"/usr/bin/cmake", "-E", "tar", "tf", zipPath});
    ASSERT_TRUE(p.wait(60s).exited);
    std::istringstream lines(p.out());
    std::set<std::string> entries;
    for (std::string line; std::getline(lines, line);)
        entries.insert(line);
    EXPECT_EQ(entries,
              (std::set<std::string>{"taravelle/", "taravelle/taravelle.exe",
                                     "taravelle/README.txt", "taravelle/COPYING-freeglut.txt"}))
        << p.out();
}

TEST_F(WineTest, VersionAndHelpWithoutADisplay)
{
    std::string out;
    EXPECT_EQ(runWine({wine, windowsBuild + "/taravelle.exe", "--version"}, "", &out), 0);
    EXPECT_EQ(out, "taravelle 1.0\r\n");
}

// ---- the question and the window -------------------------------------------

TEST_F(WineTest, MessageBoxShowsTheQuestion)
{
    startServer(1024, 768, 24);
    std::unique_ptr<Demo> demo = start();
    ASSERT_NE(demo->waitForQuestion(), 0u) << demo->process().err();
    EXPECT_EQ(windowText("Start FullScreen?"),
              "Start FullScreen?\n"
              "Static|50000003|\n" // SS_ICON: the question icon
              "Button|50030001|&Yes\n"
              "Button|50010000|&No\n"
              "Static|50020080|Click Yes to go to full screen (Recommended)\n");
    demo->answer("n");
    const Window w = demo->waitForWindow();
    ASSERT_NE(w, 0u);
    demo->expectQuitOnEscape(w);
}

struct WineAnswerCase {
    const char* name;
    const char* keys;
};

class WineAnswerTest : public WineTest, public ::testing::WithParamInterface<WineAnswerCase> {};

// On a 1024x768 screen every answer opens the window: No directly, Yes
// because the toolkit, naming the display device after Wine's $DISPLAY,
// reports a switch that never happened.
TEST_P(WineAnswerTest, OpensTheWindowPrintsTheReportAndQuitsOnEscape)
{
    startServer(1024, 768, 24);
    const std::string report = crlf(expectedReport(driverStrings(server_->display())));
    std::unique_ptr<Demo> demo = start();
    ASSERT_NE(demo->waitForQuestion(), 0u) << demo->process().err();
    EXPECT_EQ(demo->process().out(), "") << "nothing is printed before the answer";
    demo->answer(GetParam().keys);
    const Window frame = demo->waitForWindow();
    ASSERT_NE(frame, 0u) << demo->process().err();
    EXPECT_TRUE(waitUntil(20s, [&] { return !demo->x().mappedWindowNamed("FREEGLUT"); }))
        << "no full-screen window is left";
    int x, y, width, height;
    demo->x().geometry(frame, &x, &y, &width, &height);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    const Window client = clientOf(demo->x(), frame);
    ASSERT_NE(client, 0u);
    demo->x().geometry(client, &x, &y, &width, &height);
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 350);
    EXPECT_EQ(demo->waitForOutput(report.size()), report);
    demo->expectQuitOnEscape(frame); // Wine keeps the focus on the frame
    EXPECT_EQ(demo->process().out(), report + crlf(farewell));
}

INSTANTIATE_TEST_SUITE_P(Answers, WineAnswerTest,
                         ::testing::Values(WineAnswerCase{"No", "n"}, WineAnswerCase{"YesByY", "y"},
                                           WineAnswerCase{"YesByReturn", "Return"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Face colours among a frame's pixels.
int facePixels(const Image& img)
{
    int n = 0;
    for (const Rgb& p : img.pixels) {
        const bool primary =
            (p.r == 0 || p.r == 255) && (p.g == 0 || p.g == 255) && (p.b == 0 || p.b == 255);
        n += primary && !(p == Rgb{0, 0, 0}) && !(p == Rgb{255, 255, 255});
    }
    return n;
}

TEST_F(WineTest, KeysSwitchWireframeAndSmoothingAndTheCubeTurns)
{
    startServer(1024, 768, 24);
    std::unique_ptr<Demo> demo = start({"--window"});
    const Window frame = demo->waitForWindow();
    ASSERT_NE(frame, 0u) << demo->process().err();
    const Window client = clientOf(demo->x(), frame);
    Image first;
    ASSERT_TRUE(waitUntil(20s, [&] {
        first = demo->x().grab(client);
        return facePixels(first) > 350 * 350 / 6;
    })) << "filled faces cover the middle of the view";
    Image later;
    EXPECT_TRUE(waitUntil(20s, [&] {
        later = demo->x().grab(client);
        return !(later.pixels == first.pixels);
    })) << "frames taken apart differ: the cube turns";

    demo->type(frame, "2"); // Wine keeps the focus on the frame
    EXPECT_TRUE(waitUntil(20s, [&] {
        const int n = facePixels(demo->x().grab(client));
        return n > 100 && n < 350 * 350 / 20;
    })) << "wireframe: outlines only";
    demo->type(frame, "2"); // Wine keeps the focus on the frame
    EXPECT_TRUE(waitUntil(20s, [&] { return facePixels(demo->x().grab(client)) > 350 * 350 / 6; }))
        << "filled again";
    demo->type(frame, "1");
    demo->type(frame, "1");
    EXPECT_TRUE(waitUntil(20s, [&] { return facePixels(demo->x().grab(client)) > 350 * 350 / 6; }));
    EXPECT_TRUE(demo->process().running());
    demo->expectQuitOnEscape(frame);
    EXPECT_TRUE(demo->process().out().ends_with(crlf(farewell)));
}

// ---- game mode ---------------------------------------------------------------

TEST_F(WineTest, YesOnA640x480ScreenEntersGameModeAndEscapeLeavesIt)
{
    startServer(640, 480, 16);
    const std::string report = crlf(expectedReport(driverStrings(server_->display())));
    // The display device by its Windows name, not Wine's $DISPLAY.
    std::unique_ptr<Demo> demo = start({"-display", "\\\\.\\DISPLAY1"});
    demo->answer("y");
    const Window full = demo->x().waitForWindow("FREEGLUT", 20s);
    ASSERT_NE(full, 0u) << demo->process().err();
    EXPECT_TRUE(demo->x().windowsNamed(windowTitle).empty()) << "no ordinary window";
    int x, y, width, height;
    demo->x().geometry(full, &x, &y, &width, &height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(demo->waitForOutput(report.size()), report);

    Image img;
    ASSERT_TRUE(waitUntil(20s, [&] {
        img = demo->x().grab(full);
        return facePixels(img) > 1000;
    })) << "the cube is drawn";
    const auto [minX, minY, maxX, maxY] = boxAroundDrawn(img, Rgb{0, 0, 0});
    EXPECT_NEAR((minX + maxX) / 2.0, 320.0, 40.0) << "the cube is centred";
    EXPECT_NEAR((minY + maxY) / 2.0, 240.0, 40.0);

    demo->type(full, "Escape");
    const ProcessResult r = demo->process().wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(demo->process().out(), report + crlf(farewell));
}

// ---- the scene tests, built for Windows ------------------------------------

TEST_F(WineTest, SceneTestsPassWithTheSameCasesAsOnLinux)
{
    startServer(1024, 768, 24);
    std::string windowsList, windowsRun;
    ASSERT_EQ(runWine({wine, windowsBuild + "/scene_test.exe", "--gtest_list_tests"},
                      server_->display(), &windowsList),
              0);
    // All but the X11 suite that judges the real Linux binary's frames.
    Process linux(
        {buildDir() + "/scene_test", "--gtest_list_tests", "--gtest_filter=-*/RealFrameTest.*"},
        {"DISPLAY"});
    ASSERT_TRUE(linux.wait(120s).exited);
    const std::string linuxList = linux.out();
    ASSERT_NE(linuxList.find("TurnsEachAngleToTheExactFloat"), std::string::npos);
    ASSERT_EQ(linuxList.find("RealFrameTest"), std::string::npos);
    EXPECT_EQ(testNames(windowsList), testNames(linuxList)) << "the same tests and cases on both";

    const int status =
        runWine({wine, windowsBuild + "/scene_test.exe"}, server_->display(), &windowsRun);
    EXPECT_EQ(status, 0) << windowsRun;
    EXPECT_EQ(windowsRun.find("[  FAILED  ]"), std::string::npos) << windowsRun;
    EXPECT_NE(windowsRun.find("[  PASSED  ]"), std::string::npos) << windowsRun;
}
} // namespace
