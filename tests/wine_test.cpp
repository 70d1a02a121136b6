// The Windows build end to end: taravelle.exe and the Windows scene tests
// run under Wine on an Xvfb server of the test's own, driven with real key
// events. The Wine prefix is the suite's own, inside the build folder; its
// wineserver is stopped after every test, so each server starts a fresh
// Wine desktop of its own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include "support/colours.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/image.h"
#include "support/window_manager.h"
#include "support/xorg_test.h"
#include "support/xserver.h"

using namespace std::chrono_literals;

namespace {
const std::string windowsBuild = TARAVELLE_WINDOWS_BUILD_DIR;
const std::string zipPath = TARAVELLE_SOURCE_DIR "/dist/taravelle-windows-x86_64.zip";
const char wine[] = TARAVELLE_WINE;
const char wineserver[] = TARAVELLE_WINESERVER;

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
        std::string err;
        ASSERT_EQ(runWine({wine, "wineboot", "-i"}, "", nullptr, &err), 0)
            << "the prefix could not be made: " << err;
        // Unmanaged windows: Wine draws their frames, and hiding one does not
        // wait for a window manager that is not there. They are all
        // override-redirect, so the tests find them by name alone.
        ASSERT_EQ(runWine({wine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed",
                           "/d", "N", "/f"}),
                  0);
        stopWineserver();
    }
    static void TearDownTestSuite()
    {
        stopWineserver();
        // Debian's Wine keeps the server's socket in a folder of /tmp whose
        // name the prefix holds: it would outlive the prefix.
        const std::string serverDir = readFile(prefix_ + "/wineserver");
        if (!serverDir.empty() && serverDir.find('/') == std::string::npos)
            removeTree("/tmp/" + serverDir);
        removeTree(prefix_);
    }
    void TearDown() override
    {
        stopWineserver(); // before the X server goes
    }

    static std::vector<std::string> wineEnv(const std::string& display = "")
    {
        // Without TMPDIR: Debian 13's Wine aborts at start when it is set
        // and /run/user/UID is missing (root without a login session).
        return {"WINEPREFIX=" + prefix_, "WINEDEBUG=-all", "TMPDIR",
                display.empty() ? std::string("DISPLAY") : "DISPLAY=" + display};
    }
    static int runWine(const std::vector<std::string>& argv, const std::string& display = "",
                       std::string* out = nullptr, std::string* err = nullptr)
    {
        Process p(argv, wineEnv(display));
        const ProcessResult r = p.wait(120s);
        if (out != nullptr)
            *out = p.out();
        if (err != nullptr)
            *err = p.err();
        return r.exited ? r.exitCode : -1;
    }
    // The major version of the Wine the suite runs: 8 on Debian 12, 10 on 13.
    static int wineMajorVersion()
    {
        std::string out;
        runWine({wine, "--version"}, "", &out); // "wine-8.0 (Debian ...)"
        return out.rfind("wine-", 0) == 0 ? std::atoi(out.c_str() + 5) : 0;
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
    // The screen's mode as RandR has it: Wine switches through RandR.
    static std::pair<int, int> currentMode(XConnection& x)
    {
        std::pair<int, int> mode = {0, 0};
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(x.get(), DefaultRootWindow(x.get()));
        for (int i = 0; res != nullptr && i < res->ncrtc && mode.first == 0; ++i) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(x.get(), res, res->crtcs[i]);
            if (crtc != nullptr && crtc->mode != None)
                mode = {static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
            if (crtc != nullptr)
                XRRFreeCrtcInfo(crtc);
        }
        if (res != nullptr)
            XRRFreeScreenResources(res);
        return mode;
    }
    static bool waitForMode(XConnection& x, int width, int height)
    {
        return waitUntil(20s, [&] { return currentMode(x) == std::pair<int, int>{width, height}; });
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
        const std::vector<Window> children = x.children(frame);
        return children.empty() ? 0 : children[0];
    }
    // What Windows holds of a top-level window: title, then each control as
    // class|style|text.
    std::string windowText(const std::string& title)
    {
        std::string out;
        runWine({wine, windowsBuild + "/window_text.exe", title}, server_->display(), &out);
        return withoutCr(out);
    }
    // Restores a window and brings it to the foreground, as a click on its
    // taskbar button does.
    int restoreWindow(const std::string& title)
    {
        return runWine({wine, windowsBuild + "/window_text.exe", "--restore", title},
                       server_->display());
    }
    // Each window of that title as Windows holds it, "minimised" or
    // "normal WxH+X+Y", one line each, in order.
    std::string windowsTitled(const std::string& title)
    {
        std::string out;
        runWine({wine, windowsBuild + "/window_text.exe", "--all", title}, server_->display(),
                &out);
        return withoutCr(out);
    }
    // The primary display's mode as Windows reports it, "WxHxBITS".
    std::string windowsMode()
    {
        std::string out;
        runWine({wine, windowsBuild + "/window_text.exe", "--mode"}, server_->display(), &out);
        return withoutCr(out);
    }
    // Answers Yes in every message box of that title at once.
    int answerYesInEvery(const std::string& title)
    {
        return runWine({wine, windowsBuild + "/window_text.exe", "--yes", title},
                       server_->display());
    }
    // "minimised" or "normal", as Windows holds the window.
    std::string windowState(const std::string& title)
    {
        std::string out;
        runWine({wine, windowsBuild + "/window_text.exe", "--state", title}, server_->display(),
                &out);
        return withoutCr(out);
    }

    static std::string prefix_;
    std::unique_ptr<XServer> server_;
};
std::string WineTest::prefix_;

// The program's window of that title whose X window is at (`left`, `top`):
// two copies' windows carry the same title.
Window windowAt(XConnection& x, int left, int top)
{
    for (Window w : x.windowsNamed(windowTitle)) {
        int wx, wy, width, height;
        x.geometry(w, &wx, &wy, &width, &height);
        if (wx == left && wy == top && x.viewable(w))
            return w;
    }
    return 0;
}

// Waits until the cube is drawn in `w` and has turned: Wine's SIGINT
// handler deadlocks when the signal lands in one of the first frames (see
// WineEndTest).
::testing::AssertionResult drawsAndTurns(XConnection& x, Window w)
{
    Image first;
    if (!waitUntil(20s, [&] {
            first = x.grab(w);
            return census(first).faces > 1000;
        }))
        return ::testing::AssertionFailure() << "the cube is never drawn";
    if (!waitUntil(20s, [&] { return x.grab(w).pixels != first.pixels; }))
        return ::testing::AssertionFailure() << "the cube never turns";
    return ::testing::AssertionSuccess();
}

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

std::string run(const std::vector<std::string>& argv)
{
    Process p(argv);
    const ProcessResult r = p.wait(60s);
    EXPECT_TRUE(r.exited && r.exitCode == 0) << argv[0] << ": " << p.err();
    return p.out();
}

TEST(WindowsBinaryTest, HoldsVersionIconAndManifestResources)
{
    const std::string exe = windowsBuild + "/taravelle.exe";
    // Named resources first, then by type: one icon group, the toolkit's
    // GLUT_ICON, with its five images; the version; the manifest.
    std::istringstream listing(run({"/usr/bin/wrestool", "-l", exe}));
    std::vector<std::string> resources;
    for (std::string line; std::getline(listing, line);)
        resources.push_back(line.substr(0, line.find(" [")));
    EXPECT_EQ(resources, (std::vector<std::string>{
                             "--type=3 --name=1 --language=1033",
                             "--type=3 --name=2 --language=1033",
                             "--type=3 --name=3 --language=1033",
                             "--type=3 --name=4 --language=1033",
                             "--type=3 --name=5 --language=1033",
                             "--type=14 --name='GLUT_ICON' --language=1033",
                             "--type=16 --name=1 --language=1033",
                             "--type=24 --name=1 --language=1033",
                         }));

    TempDir dir;
    const std::string ico = dir.path() + "/taravelle.ico";
    run({"/usr/bin/wrestool", "-x", "--type=14", "--name=GLUT_ICON", "-o", ico, exe});
    EXPECT_EQ(run({"/usr/bin/icotool", "-l", ico}),
              "--icon --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0\n"
              "--icon --index=2 --width=24 --height=24 --bit-depth=32 --palette-size=0\n"
              "--icon --index=3 --width=32 --height=32 --bit-depth=32 --palette-size=0\n"
              "--icon --index=4 --width=48 --height=48 --bit-depth=32 --palette-size=0\n"
              "--icon --index=5 --width=256 --height=256 --bit-depth=32 --palette-size=0\n");

    const std::string manifest =
        run({"/usr/bin/wrestool", "-x", "--raw", "--type=24", "--name=1", exe});
    EXPECT_EQ(manifest, readFile(windowsBuild + "/taravelle.manifest")) << "the build's manifest";
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
    for (const char* element : {"<compatibility", "<supportedOS"})
        EXPECT_EQ(manifest.find(element), std::string::npos)
            << "declaring Windows 8 or later takes the 16-bit modes away";
}

TEST(WindowsZipTest, HoldsTheProgramItsReadmeItsLicenceAndTheToolkits)
{
    Process p({"/usr/bin/cmake", "-E", "tar", "tf", zipPath});
    ASSERT_TRUE(p.wait(60s).exited);
    std::istringstream lines(p.out());
    std::set<std::string> entries;
    for (std::string line; std::getline(lines, line);)
        entries.insert(line);
    EXPECT_EQ(entries,
              (std::set<std::string>{"taravelle/taravelle.exe", "taravelle/README.txt",
                                     "taravelle/LICENSE.txt", "taravelle/COPYING-freeglut.txt"}))
        << p.out();
}

// The zip's README names every DLL the program imports; it and the
// licences have Windows' line ends, the program's being LICENSE's text.
TEST(WindowsZipTest, ReadmeListsEveryDllAndTextsEndLinesWithCrLf)
{
    TempDir dir;
    run({"/usr/bin/unzip", "-q", zipPath, "-d", dir.path()});
    const std::string readme = readFile(dir.path() + "/taravelle/README.txt");
    std::istringstream dump(run(
        {"/usr/bin/x86_64-w64-mingw32-objdump", "-p", dir.path() + "/taravelle/taravelle.exe"}));
    int dlls = 0;
    for (std::string line; std::getline(dump, line);) {
        const size_t at = line.find("DLL Name: ");
        if (at == std::string::npos)
            continue;
        ++dlls;
        const std::string dll = line.substr(at + 10);
        EXPECT_NE(readme.find(dll), std::string::npos) << dll << " is not in the README";
    }
    EXPECT_EQ(dlls, 8);
    EXPECT_EQ(readFile(dir.path() + "/taravelle/LICENSE.txt"),
              crlf(readFile(TARAVELLE_SOURCE_DIR "/LICENSE")));
    for (const char* text : {"README.txt", "LICENSE.txt", "COPYING-freeglut.txt"}) {
        const std::string bytes = readFile(dir.path() + "/taravelle/" + text);
        ASSERT_FALSE(bytes.empty()) << text;
        EXPECT_TRUE(bytes.ends_with("\r\n")) << text;
        EXPECT_EQ(crlf(withoutCr(bytes)), bytes) << text << ": every line ends with CR LF";
    }
}

// The PE header's link time, seconds since 1970.
uint32_t peTimestamp(const std::string& exe)
{
    const std::string bytes = readFile(exe);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
        return v;
    };
    return u32(u32(0x3c) + 8); // e_lfanew, then past "PE\0\0" and two 16-bit fields
}

// `make windows` in two clones of the commit, in folders of different
// depths: the same zip, byte for byte, its program stamped with the
// commit's time and stripped.
TEST(WindowsZipTest, TwoClonesInTwoFoldersGiveTheSameBytes)
{
    TempDir scratch;
    const std::string commit =
        withoutCr(run({"/usr/bin/git", "-C", TARAVELLE_SOURCE_DIR, "rev-parse", "HEAD"}));
    const std::vector<std::string> clones = {scratch.path() + "/a",
                                             scratch.path() + "/some/deeper/folder/b"};
    std::vector<std::unique_ptr<Process>> builds;
    for (const std::string& clone : clones) {
        run({"/usr/bin/git", "clone", "--quiet", "--no-checkout", TARAVELLE_SOURCE_DIR, clone});
        run({"/usr/bin/git", "-C", clone, "checkout", "--quiet", commit.substr(0, 40)});
        builds.push_back(std::make_unique<Process>(
            std::vector<std::string>{clone + "/scripts/build-windows", clone + "/build-windows",
                                     "-DBUILD_TESTING=OFF"},
            std::vector<std::string>{"SOURCE_DATE_EPOCH", "TARAVELLE_WINDOWS_TESTS"}));
    }
    for (auto& build : builds) {
        const ProcessResult r = build->wait(600s);
        ASSERT_TRUE(r.exited && r.exitCode == 0) << build->err();
    }
    const std::string zip = "/dist/taravelle-windows-x86_64.zip";
    const std::string first = readFile(clones[0] + zip);
    ASSERT_GT(first.size(), 100000u);
    EXPECT_TRUE(first == readFile(clones[1] + zip)) << "the two zips differ";

    const std::string exe = clones[0] + "/build-windows/taravelle/zip/taravelle/taravelle.exe";
    const std::string commitTime =
        run({"/usr/bin/git", "-C", clones[0], "log", "-1", "--format=%ct"});
    EXPECT_EQ(std::to_string(peTimestamp(exe)) + "\n", commitTime);
    const std::string sections = run({"/usr/bin/x86_64-w64-mingw32-objdump", "-h", exe});
    EXPECT_NE(sections.find(" .text "), std::string::npos);
    EXPECT_EQ(sections.find(".debug"), std::string::npos) << "stripped";
    EXPECT_LT(readFile(exe).size(),
              readFile(clones[0] + "/build-windows/taravelle/taravelle.exe").size());
}

TEST_F(WineTest, VersionAndHelpWithoutADisplay)
{
    std::string out;
    EXPECT_EQ(runWine({wine, windowsBuild + "/taravelle.exe", "--version"}, "", &out), 0);
    EXPECT_EQ(out, "taravelle 1.0\r\n"
                   "Copyright 2026 Dorvane Quillemet\r\n"
                   "Licence zlib: free to use, change and redistribute; no warranty.\r\n");
}

// --help as Windows users write it too; it speaks of Windows only.
TEST_F(WineTest, HelpSpeaksOfWindowsAlsoAsSlashQuestionMark)
{
    std::string help;
    ASSERT_EQ(runWine({wine, windowsBuild + "/taravelle.exe", "--help"}, "", &help), 0);
    EXPECT_TRUE(
        help.starts_with("Usage: taravelle [--fullscreen | --window] [toolkit options]\r\n"))
        << help;
    EXPECT_EQ(crlf(withoutCr(help)), help) << "every line ends with CR LF";
    for (const char* windows :
         {"  -display DEVICE   the display device, such as \\\\.\\DISPLAY2\r\n",
          "  -geometry WxH+X+Y the window's size in pixels and position (default: 350x350\r\n"
          "                    times the display's scale, 700x700 at 200 %, at +100+100)\r\n",
          "Return or Y for Yes, N for No", "--help, /?, -?", "(Alt+Tab)", "Ctrl+C, Ctrl+Break"})
        EXPECT_NE(help.find(windows), std::string::npos) << windows;
    EXPECT_EQ(help.find("350x350+100+100"), std::string::npos) << "the size follows the scale";
    for (const char* unix : {"X11", "X display", "DISPLAY ", "$DISPLAY", "Mesa", "vblank", "-sync",
                             "-direct", "-indirect"})
        EXPECT_EQ(help.find(unix), std::string::npos) << unix;
    for (const char* spelling : {"/?", "-?"}) {
        std::string out;
        EXPECT_EQ(runWine({wine, windowsBuild + "/taravelle.exe", spelling}, "", &out), 0)
            << spelling;
        EXPECT_EQ(out, help) << spelling;
    }
}

// What Properties > Details shows, through Windows' own version API.
TEST_F(WineTest, VersionInformationNamesTheProgram)
{
    std::string out;
    ASSERT_EQ(runWine({wine, windowsBuild + "/file_version.exe", windowsBuild + "/taravelle.exe"},
                      "", &out),
              0);
    EXPECT_EQ(withoutCr(out), "CompanyName=Dorvane Quillemet\n"
                              "FileDescription=A turning cube with six coloured faces, drawn with "
                              "OpenGL\n"
                              "FileVersion=1.0\n"
                              "InternalName=taravelle\n"
                              "LegalCopyright=Copyright 2026 Dorvane Quillemet\n"
                              "OriginalFilename=taravelle.exe\n"
                              "ProductName=taravelle\n"
                              "ProductVersion=1.0\n");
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
    const Window w = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(w, 0u);
    demo->expectQuitOnEscape(w);
}

struct WineAnswerCase {
    const char* name;
    const char* keys;
    std::vector<std::string> args = {};
};

class WineAnswerTest : public WineTest, public ::testing::WithParamInterface<WineAnswerCase> {};

// On a 1024x768 screen every answer opens the window: No directly, Yes
// because the display offers no 640x480 mode, silently. $DISPLAY is set, as Wine
// always has it: the toolkit must not take it for a display device.
TEST_P(WineAnswerTest, OpensTheWindowPrintsTheReportAndQuitsOnEscape)
{
    startServer(1024, 768, 24);
    const std::string report = crlf(expectedReport(driverStrings(server_->display())));
    std::unique_ptr<Demo> demo = start(GetParam().args);
    ASSERT_NE(demo->waitForQuestion(), 0u) << demo->process().err();
    EXPECT_EQ(demo->process().out(), "") << "nothing is printed before the answer";
    demo->answer(GetParam().keys);
    const Window frame = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(frame, 0u) << demo->process().err();
    EXPECT_TRUE(waitUntil(20s, [&] { return !demo->x().mappedWindowNamed("FREEGLUT"); }))
        << "no full-screen window is left";
    EXPECT_EQ(demo->x().windowsNamed(windowTitle), std::vector<Window>{frame}) << "one window";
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
    // Yes falls back to the window without a word: the display was asked
    // for the mode before the toolkit could complain of it.
    EXPECT_EQ(demo->process().err(), "") << "nothing on standard error";
}

INSTANTIATE_TEST_SUITE_P(Answers, WineAnswerTest,
                         ::testing::Values(WineAnswerCase{"No", "n"}, WineAnswerCase{"YesByY", "y"},
                                           WineAnswerCase{"YesByReturn", "Return"},
                                           // The primary display, without a word.
                                           WineAnswerCase{
                                               "NoOnAnEmptyDisplay", "n", {"-display", ""}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WineDpiCase {
    const char* name;
    int dpi; // the system's setting: 96 is 100 %
    std::vector<std::string> args;
    int width, height; // the client area's
};

class WineDpiTest : public WineTest, public ::testing::WithParamInterface<WineDpiCase> {
  protected:
    void TearDown() override
    {
        runWine({wine, "reg", "delete", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/f"});
        WineTest::TearDown();
    }
};

// The default 350x350 keeps its size to the eye at any DPI, and stays sharp:
// the program is DPI aware and scales it itself. A size given stays as given.
TEST_P(WineDpiTest, WindowIsSizedByTheDpi)
{
    const WineDpiCase& c = GetParam();
    ASSERT_EQ(runWine({wine, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                       "REG_DWORD", "/d", std::to_string(c.dpi), "/f"}),
              0);
    stopWineserver();
    startServer(1280, 1024, 24); // room for 700x700 at (100, 100): grabbed whole
    std::vector<std::string> args = {"--window"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::unique_ptr<Demo> demo = start(args);
    const Window frame = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(frame, 0u) << demo->process().err();
    const Window client = clientOf(demo->x(), frame);
    ASSERT_NE(client, 0u);
    int x, y, width = 0, height = 0;
    EXPECT_TRUE(waitUntil(20s,
                          [&] {
                              demo->x().geometry(client, &x, &y, &width, &height);
                              return width == c.width && height == c.height;
                          }))
        << width << "x" << height;
    // Still so once it has drawn and turned: the size it keeps.
    ASSERT_TRUE(drawsAndTurns(demo->x(), client));
    demo->x().geometry(client, &x, &y, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    demo->x().geometry(frame, &x, &y, &width, &height);
    EXPECT_EQ(x, 100) << "the position is not scaled";
    EXPECT_EQ(y, 100);
    demo->expectQuitOnEscape(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Dpi, WineDpiTest,
    // 350 times DPI / 96, to the nearest pixel, half a pixel up; 96 is left
    // as it is. Each side of 96, and below, at and above half a pixel.
    ::testing::Values(
        WineDpiCase{"Dpi95", 95, {}, 346, 346},                                         // 346.35
        WineDpiCase{"Dpi96", 96, {}, 350, 350}, WineDpiCase{"Dpi97", 97, {}, 354, 354}, // 353.65
        WineDpiCase{"Dpi120", 120, {}, 438, 438},                                       // 437.5
        WineDpiCase{"Dpi144", 144, {}, 525, 525}, WineDpiCase{"Dpi192", 192, {}, 700, 700},
        WineDpiCase{"Dpi96SizeGiven", 96, {"-geometry", "300x200+100+100"}, 300, 200},
        WineDpiCase{"Dpi144SizeGiven", 144, {"-geometry", "300x200+100+100"}, 300, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineTest, KeysSwitchWireframeAndSmoothingAndTheCubeTurns)
{
    startServer(1024, 768, 24);
    std::unique_ptr<Demo> demo = start({"--window"});
    const Window frame = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(frame, 0u) << demo->process().err();
    const Window client = clientOf(demo->x(), frame);
    Image first;
    ASSERT_TRUE(waitUntil(20s, [&] {
        first = demo->x().grab(client);
        return census(first).faces > 350 * 350 / 6;
    })) << "filled faces cover the middle of the view";
    Image later;
    EXPECT_TRUE(waitUntil(20s, [&] {
        later = demo->x().grab(client);
        return !(later.pixels == first.pixels);
    })) << "frames taken apart differ: the cube turns";

    demo->type(frame, "2"); // Wine keeps the focus on the frame
    EXPECT_TRUE(waitUntil(20s, [&] {
        const int n = census(demo->x().grab(client)).faces;
        return n > 100 && n < 350 * 350 / 20;
    })) << "wireframe: outlines only";
    demo->type(frame, "2"); // Wine keeps the focus on the frame
    EXPECT_TRUE(waitUntil(20s, [&] {
        return census(demo->x().grab(client)).faces > 350 * 350 / 6;
    })) << "filled again";
    demo->type(frame, "1");
    demo->type(frame, "1");
    EXPECT_TRUE(
        waitUntil(20s, [&] { return census(demo->x().grab(client)).faces > 350 * 350 / 6; }));
    EXPECT_TRUE(demo->process().running());
    demo->expectQuitOnEscape(frame);
    EXPECT_TRUE(demo->process().out().ends_with(crlf(farewell)));
}

// ---- game mode ---------------------------------------------------------------

struct WineDeviceCase {
    const char* name;
    std::vector<std::string> args;
};

class WineGameModeTest : public WineTest, public ::testing::WithParamInterface<WineDeviceCase> {};

// With $DISPLAY set, as Wine has it, and without -display too: only
// -display names a display device.
TEST_P(WineGameModeTest, YesOnA640x480ScreenEntersGameModeTitledAndEscapeLeavesIt)
{
    startServer(640, 480, 16);
    const std::string report = crlf(expectedReport(driverStrings(server_->display())));
    std::unique_ptr<Demo> demo = start(GetParam().args);
    demo->answer("y");
    const Window full = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(full, 0u) << demo->process().err();
    EXPECT_EQ(demo->x().windowsNamed(windowTitle), std::vector<Window>{full}) << "one window";
    EXPECT_TRUE(demo->x().windowsNamed("FREEGLUT").empty()) << "not the toolkit's name";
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
        return census(img).faces > 1000;
    })) << "the cube is drawn";
    const auto [minX, minY, maxX, maxY] = boxAroundDrawn(img, black);
    EXPECT_NEAR((minX + maxX) / 2.0, 320.0, 40.0) << "the cube is centred";
    EXPECT_NEAR((minY + maxY) / 2.0, 240.0, 40.0);

    demo->expectQuitOnEscape(full);
    EXPECT_EQ(demo->process().out(), report + crlf(farewell));
    EXPECT_EQ(demo->process().err(), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, WineGameModeTest,
                         ::testing::Values(WineDeviceCase{"Primary", {}},
                                           WineDeviceCase{"Named", {"-display", "\\\\.\\DISPLAY1"}},
                                           WineDeviceCase{"NamedInLowerCase",
                                                          {"-display", "\\\\.\\display1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WineBadDeviceCase {
    const char* name;
    const char* device;
};

class WineBadDeviceTest : public WineTest,
                          public ::testing::WithParamInterface<WineBadDeviceCase> {};

// A -display that names no display device of the desktop is refused in one
// line with status 3, as a display that does not open on X11, before the
// question: the toolkit would go on with the primary display after two
// lines of its own.
TEST_P(WineBadDeviceTest, IsRefusedInOneLineBeforeTheQuestion)
{
    startServer(1024, 768, 24);
    const std::string device = GetParam().device;
    std::unique_ptr<Demo> demo = start({"-display", device});
    const ProcessResult r = demo->process().wait(60s);
    ASSERT_TRUE(r.exited) << "it asks nothing; signal " << r.signal;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(demo->process().err(),
              crlf("taravelle: -display " + device +
                   ": no such display device (the displays: \\\\.\\DISPLAY1)\n"));
    EXPECT_EQ(demo->process().out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Devices, WineBadDeviceTest,
    ::testing::Values(WineBadDeviceCase{"NumberedButAbsent", "\\\\.\\DISPLAY9"},
                      WineBadDeviceCase{"NotADeviceName", "nonsense"},
                      WineBadDeviceCase{"ShortOfADevicesName", "\\\\.\\DISPLAY"},
                      WineBadDeviceCase{"ADevicesNameAndMore", "\\\\.\\DISPLAY10"}),
    [](const auto& info) { return std::string(info.param.name); });

// A -geometry that cannot be read is refused in one line with status 2,
// before the question, as on X11.
class WineBadGeometryTest : public WineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WineBadGeometryTest, IsRefusedInOneLineBeforeTheQuestion)
{
    startServer(1024, 768, 24);
    const std::string value = GetParam();
    std::unique_ptr<Demo> demo = start({"-geometry", value});
    const ProcessResult r = demo->process().wait(60s);
    ASSERT_TRUE(r.exited) << "it asks nothing; signal " << r.signal;
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(demo->process().err(),
              crlf("taravelle: -geometry '" + value +
                   "': give WxH, +X+Y or WxH+X+Y; try 'taravelle --help'\n"));
    EXPECT_EQ(demo->process().out(), "");
}

INSTANTIATE_TEST_SUITE_P(Values, WineBadGeometryTest,
                         ::testing::Values("800x600+", "300x", "x300", "0x0", ""),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return "Value" + name;
                         });

// The frame's corner where -geometry puts it, from any edge, as on X11
// under a window manager; the client area keeps the size given.
struct WinePlaceCase {
    const char* name;
    const char* geometry;
    int right, bottom; // the frame's gap to the screen's edge, or -1 when
    int left, top;     // placed from the left or top instead
    int width, height; // the client area's
};

class WinePlaceTest : public WineTest, public ::testing::WithParamInterface<WinePlaceCase> {};

TEST_P(WinePlaceTest, FramesCornerIsWhereGeometrySays)
{
    const WinePlaceCase& c = GetParam();
    startServer(1024, 768, 24);
    std::unique_ptr<Demo> demo = start({"--window", "-geometry", c.geometry});
    const Window frame = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(frame, 0u) << demo->process().err();
    const Window client = clientOf(demo->x(), frame);
    ASSERT_NE(client, 0u);
    int x = 0, y = 0, width = 0, height = 0;
    const auto placed = [&] {
        demo->x().geometry(frame, &x, &y, &width, &height);
        return (c.right >= 0 ? 1024 - (x + width) == c.right : x == c.left) &&
               (c.bottom >= 0 ? 768 - (y + height) == c.bottom : y == c.top);
    };
    // Where the toolkit put it first, then where the program moves it.
    EXPECT_TRUE(waitUntil(20s, placed))
        << "frame " << width << "x" << height << "+" << x << "+" << y;
    ASSERT_TRUE(drawsAndTurns(demo->x(), client));
    EXPECT_TRUE(placed()) << "frame " << width << "x" << height << "+" << x << "+" << y;
    demo->x().geometry(client, &x, &y, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    demo->expectQuitOnEscape(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, WinePlaceTest,
    ::testing::Values(WinePlaceCase{"FromTheTopLeft", "300x200+10+20", -1, -1, 10, 20, 300, 200},
                      WinePlaceCase{"FromTheBottomRight", "300x200-0-0", 0, 0, -1, -1, 300, 200},
                      WinePlaceCase{"FromTheRight", "300x200-10+20", 10, -1, -1, 20, 300, 200},
                      WinePlaceCase{"FromTheBottom", "300x200+10-20", -1, 20, 10, -1, 300, 200},
                      WinePlaceCase{"NoSizeFromTheBottomRight", "-5-5", 5, 5, -1, -1, 350, 350}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C in the ordinary window ends the program as Windows' own handler
// does, as in full screen.
TEST_F(WineTest, CtrlCInTheWindowEndsAsWindowsDoes)
{
    startServer(1024, 768, 24);
    std::unique_ptr<Demo> demo = start({"--window"});
    const Window frame = demo->x().waitForWindow(windowTitle, 20s);
    ASSERT_NE(frame, 0u) << demo->process().err();
    // The signal waits for the cube to turn: see WineEndTest.
    ASSERT_TRUE(drawsAndTurns(demo->x(), clientOf(demo->x(), frame)));
    demo->process().kill(SIGINT);
    const ProcessResult r = demo->process().wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0xC000013A & 0xFF);
}

// Real switches, on Xorg with the dummy driver.

struct WineEndCase {
    const char* name;
    bool ctrlC; // else taskkill, which asks the program's windows to close
    int exitCode;
};

class WineEndTest : public WineTest, public ::testing::WithParamInterface<WineEndCase> {};

// Ended from outside in full screen: the desktop's mode is back before the
// program ends. Wine hands SIGINT to the console program as CTRL_C_EVENT,
// which ends it with Windows' STATUS_CONTROL_C_EXIT (its low byte is what
// Wine exits with); taskkill closes the window, after which the toolkit
// leaves game mode itself and ends it with 0.
TEST_P(WineEndTest, EndedInGameModeGivesTheDesktopModeBack)
{
    startXorgDummyForTest(&server_); // 1024x768, 16 bits, and a real 640x480
    if (!server_)
        return;
    std::unique_ptr<Demo> demo = start({"--fullscreen"});
    const Window full = demo->x().waitForWindow(windowTitle, 30s);
    ASSERT_NE(full, 0u) << demo->process().err();
    ASSERT_TRUE(waitForMode(demo->x(), 640, 480)) << "the switch to 640x480";
    if (GetParam().ctrlC) {
        // Wine turns SIGINT into the console event by starting a thread
        // inside its signal handler: a SIGINT that lands while the main
        // thread is in malloc deadlocks the process in Wine itself. The
        // first frames are where Mesa allocates most (its shader compiler),
        // so the signal waits until the cube is drawn and has turned.
        Image first;
        ASSERT_TRUE(waitUntil(20s, [&] {
            first = demo->x().grab(full);
            return census(first).faces > 1000;
        })) << "the cube is drawn";
        ASSERT_TRUE(waitUntil(20s, [&] { return demo->x().grab(full).pixels != first.pixels; }))
            << "the cube turns";
        demo->process().kill(SIGINT);
    } else {
        EXPECT_EQ(runWine({wine, "taskkill", "/im", "taravelle.exe"}, server_->display()), 0);
    }
    const ProcessResult r = demo->process().wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(currentMode(demo->x()), (std::pair<int, int>{1024, 768})) << "the desktop mode";
}

INSTANTIATE_TEST_SUITE_P(Ends, WineEndTest,
                         ::testing::Values(WineEndCase{"CtrlC", true, 0xC000013A & 0xFF},
                                           WineEndCase{"Taskkill", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A client of the window manager's, activated as a pager activates windows
// (_NET_ACTIVE_WINDOW, source 2).
Window activateOtherWindow(XConnection& x)
{
    Display* d = x.get();
    const Window other =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 200, 0, 0, WhitePixel(d, 0));
    XStoreName(d, other, "another program");
    XMapWindow(d, other);
    XSync(d, False);
    waitUntil(20s, [&] { return x.viewable(other); });
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = other;
    e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
    XSync(d, False);
    return other;
}

// Alt+Tab in full screen: another window activated leaves the mode and
// minimises the program; back in front, it switches to 640x480 again. The
// switch is to 16 bits per pixel, and the way back to the desktop's own
// depth, on a 16-bit desktop and on a 32-bit one (an X server at depth 24).
struct WineDesktopDepthCase {
    const char* name;
    int serverDepth;
    int desktopBits; // as Windows reports the desktop's mode
};

class WineForegroundTest : public WineTest,
                           public ::testing::WithParamInterface<WineDesktopDepthCase> {};

TEST_P(WineForegroundTest, LosingTheForegroundInGameModeGivesTheDesktopModeBackUntilItReturns)
{
    const WineDesktopDepthCase& c = GetParam();
    startXorgDummyForTest(&server_, c.serverDepth); // 1024x768, and a real 640x480
    if (!server_)
        return;
    const std::string desktopMode = "1024x768x" + std::to_string(c.desktopBits) + "\n";
    ASSERT_EQ(windowsMode(), desktopMode);
    std::string why;
    std::unique_ptr<WindowManager> wm = WindowManager::startOpenbox(server_->display(), &why);
    ASSERT_TRUE(wm) << why;
    std::unique_ptr<Demo> demo = start({"--fullscreen"});
    const Window full = demo->x().waitForWindow(windowTitle, 30s);
    ASSERT_NE(full, 0u) << demo->process().err();
    ASSERT_TRUE(waitForMode(demo->x(), 640, 480)) << "the switch to 640x480";
    // Full screen at all means 16 bits per pixel in the program: it checks
    // the mode it got, or opens its window. Wine 8 emulates a depth the X
    // server lacks for the process that asked alone, others seeing the X
    // server's; Wine 10 shows every process the program's 16 bits.
    const int wineMajor = wineMajorVersion();
    ASSERT_GT(wineMajor, 0) << "wine --version";
    const int seenBits = wineMajor <= 8 ? c.desktopBits : 16;
    const std::string gameMode = "640x480x" + std::to_string(seenBits) + "\n";
    EXPECT_EQ(windowsMode(), gameMode);

    activateOtherWindow(demo->x());
    EXPECT_TRUE(waitForMode(demo->x(), 1024, 768)) << "the desktop mode while away";
    EXPECT_EQ(windowsMode(), desktopMode);
    EXPECT_TRUE(waitUntil(20s, [&] { return windowState(windowTitle) == "minimised\n"; }));
    int x, y, width, height;
    demo->x().geometry(demo->x().frameOf(full), &x, &y, &width, &height);
    EXPECT_LT(width * height, 640 * 480 / 10) << "no longer over the other window";
    EXPECT_TRUE(demo->process().running());

    EXPECT_EQ(restoreWindow(windowTitle), 0);
    EXPECT_TRUE(waitForMode(demo->x(), 640, 480)) << "640x480 again";
    EXPECT_EQ(windowsMode(), gameMode);
    EXPECT_TRUE(waitUntil(20s, [&] { return windowState(windowTitle) == "normal\n"; }));
    const Window back = demo->x().waitForWindow(windowTitle, 20s);
    demo->x().geometry(demo->x().frameOf(back), &x, &y, &width, &height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    demo->expectQuitOnEscape(back);
    EXPECT_TRUE(waitForMode(demo->x(), 1024, 768)) << "the desktop mode after Escape";
    EXPECT_EQ(windowsMode(), desktopMode);
}

INSTANTIATE_TEST_SUITE_P(Depths, WineForegroundTest,
                         ::testing::Values(WineDesktopDepthCase{"Desktop16Bits", 16, 16},
                                           WineDesktopDepthCase{"Desktop32Bits", 24, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two copies asked at once and both answered Yes at once: one goes full
// screen, the other finds the claim taken, says so in one line and opens
// its window.
TEST_F(WineTest, TwoCopiesAnsweredYesAtOnceSwitchOnce)
{
    startXorgDummyForTest(&server_); // 1024x768, 16 bits, and a real 640x480
    if (!server_)
        return;
    std::unique_ptr<Demo> copies[2] = {start(), start()};
    XConnection& x = copies[0]->x();
    const auto boxesShown = [&] {
        std::size_t n = 0;
        for (Window w : x.windowsNamed(questionTitle))
            n += x.viewable(w) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitUntil(30s, [&] { return boxesShown() == 2; }))
        << "both ask; " << copies[0]->process().err() << copies[1]->process().err();
    EXPECT_EQ(answerYesInEvery(questionTitle), 0);
    const std::string refused =
        crlf("taravelle: another copy holds full screen on this display; opening the window\n");
    int loser = -1;
    ASSERT_TRUE(waitUntil(30s,
                          [&] {
                              for (int i = 0; i < 2; ++i) {
                                  if (copies[i]->process().err() == refused)
                                      loser = i;
                              }
                              return loser >= 0;
                          }))
        << "one copy finds full screen taken; " << copies[0]->process().err() << "; "
        << copies[1]->process().err();
    EXPECT_EQ(copies[1 - loser]->process().err(), "");
    Window frame = 0;
    ASSERT_TRUE(waitUntil(30s, [&] { return (frame = windowAt(x, 100, 100)) != 0; }))
        << "the other opens its window";
    // One full-screen window, in front or minimised behind the other's
    // (whichever took the foreground last), and one ordinary window.
    int left, top, width, height;
    x.geometry(frame, &left, &top, &width, &height);
    const std::string windowed =
        "normal " + std::to_string(width) + "x" + std::to_string(height) + "+100+100\n";
    std::string windows;
    EXPECT_TRUE(waitUntil(20s, [&] {
        windows = windowsTitled(windowTitle);
        return windows == "minimised\n" + windowed || windows == windowed + "normal 640x480+0+0\n";
    })) << windows;

    // Both closed from outside: the full-screen one gives the mode back.
    // Under Wine 10 one taskkill ended one of the two copies only (under
    // Wine 8, both): it is asked again while a copy runs, and may then find
    // none left to close (128), the last one on its way out.
    const auto running = [&] {
        int n = 0;
        for (const std::unique_ptr<Demo>& copy : copies)
            n += copy->process().running() ? 1 : 0;
        return n;
    };
    const auto taskkill = [&] {
        return runWine({wine, "taskkill", "/im", "taravelle.exe"}, server_->display());
    };
    EXPECT_EQ(taskkill(), 0);
    for (int left = running(); left > 0; left = running()) {
        ASSERT_TRUE(waitUntil(20s, [&] { return running() < left; })) << "taskkill ends a copy";
        if (running() > 0) {
            const int again = taskkill();
            EXPECT_TRUE(again == 0 || again == 128) << "taskkill exited " << again;
        }
    }
    for (const std::unique_ptr<Demo>& copy : copies) {
        const ProcessResult r = copy->process().wait(20s);
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.exitCode, 0);
    }
    EXPECT_TRUE(waitForMode(x, 1024, 768)) << "the desktop's mode";
}

// Two copies, the first full screen: one at a time holds it. The second
// asks nothing (the question would show under the first's window), says so
// in one line and opens its window; the first, which loses the foreground
// to it, gives the desktop its mode back and takes 640x480 again when it
// returns, and neither's end touches the other's mode.
struct WineTwoCopiesCase {
    const char* name;
    std::vector<std::string> secondArgs;
    bool fullScreenEndsFirst;
};

class WineTwoCopiesTest : public WineTest,
                          public ::testing::WithParamInterface<WineTwoCopiesCase> {};

TEST_P(WineTwoCopiesTest, TheSecondOpensItsWindowAndTheFirstKeepsFullScreen)
{
    const bool fullScreenEndsFirst = GetParam().fullScreenEndsFirst;
    startXorgDummyForTest(&server_); // 1024x768, 16 bits, and a real 640x480
    if (!server_)
        return;
    const std::string report = crlf(expectedReport(driverStrings(server_->display())));
    std::unique_ptr<Demo> first = start({"--fullscreen"});
    ASSERT_NE(first->x().waitForWindow(windowTitle, 30s), 0u) << first->process().err();
    ASSERT_TRUE(waitForMode(first->x(), 640, 480)) << "the first copy's switch";
    EXPECT_EQ(first->waitForOutput(report.size()), report);

    std::unique_ptr<Demo> second = start(GetParam().secondArgs);
    XConnection& x = second->x();
    Window frame = 0;
    ASSERT_TRUE(waitUntil(30s, [&] { return (frame = windowAt(x, 100, 100)) != 0; }))
        << "the second copy opens its window; " << second->process().err();
    EXPECT_EQ(windowsTitled("Start FullScreen?"), "") << "no question";
    EXPECT_EQ(second->waitForOutput(report.size()), report);
    EXPECT_EQ(second->process().err(), crlf("taravelle: another copy holds full screen on this "
                                            "display; opening the window\n"));
    int left, top, width, height;
    x.geometry(clientOf(x, frame), &left, &top, &width, &height);
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 350);
    // Its window has the foreground: the first is minimised, on the
    // desktop's mode.
    x.geometry(frame, &left, &top, &width, &height);
    const std::string frameDescription =
        "normal " + std::to_string(width) + "x" + std::to_string(height) + "+100+100\n";
    std::string windows;
    EXPECT_TRUE(waitUntil(20s, [&] {
        windows = windowsTitled(windowTitle);
        return windows == "minimised\n" + frameDescription;
    })) << windows;
    EXPECT_EQ(currentMode(x), (std::pair<int, int>{1024, 768})) << "the desktop's mode";
    ASSERT_TRUE(drawsAndTurns(x, clientOf(x, frame)));

    // Back in front, as a click on its taskbar button.
    EXPECT_EQ(restoreWindow(windowTitle), 0);
    EXPECT_TRUE(waitForMode(x, 640, 480)) << "640x480 again";
    EXPECT_TRUE(waitUntil(20s, [&] {
        windows = windowsTitled(windowTitle);
        return windows == frameDescription + "normal 640x480+0+0\n";
    })) << windows;
    const Window full = windowAt(x, 0, 0);
    ASSERT_NE(full, 0u);

    if (fullScreenEndsFirst) {
        first->expectQuitOnEscape(full);
        EXPECT_TRUE(waitForMode(x, 1024, 768)) << "the desktop's mode after Escape";
        ASSERT_TRUE(second->process().running());
        EXPECT_EQ(windowsTitled(windowTitle), frameDescription);
        EXPECT_EQ(restoreWindow(windowTitle), 0); // Wine leaves no window in front
        second->expectQuitOnEscape(frame);
    } else {
        second->process().kill(SIGINT);
        // Not full screen, it leaves Ctrl+C to the system's own handling,
        // which under Wine 8 ends it with status 0 or SIGKILL.
        ASSERT_FALSE(second->process().wait(20s).timedOut) << "Ctrl+C ends it";
        EXPECT_EQ(currentMode(x), (std::pair<int, int>{640, 480})) << "the first's mode stays";
        EXPECT_EQ(windowsTitled(windowTitle), "normal 640x480+0+0\n");
        first->expectQuitOnEscape(full);
    }
    EXPECT_TRUE(waitForMode(x, 1024, 768)) << "the desktop's mode at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, WineTwoCopiesTest,
    ::testing::Values(WineTwoCopiesCase{"FullScreenEndsFirst", {"--fullscreen"}, true},
                      WineTwoCopiesCase{"WindowEndsFirst", {"--fullscreen"}, false},
                      WineTwoCopiesCase{"SecondNotAsked", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Losing the foreground to a program that has switched the display itself
// leaves that program's mode: the desktop's comes back only in place of
// the program's own 640x480.
TEST_F(WineTest, LosingTheForegroundToAProgramThatSwitchedLeavesItsMode)
{
    startXorgDummyForTest(&server_); // 1024x768, 16 bits, 800x600 and 640x480
    if (!server_)
        return;
    std::unique_ptr<Demo> demo = start({"--fullscreen"});
    ASSERT_NE(demo->x().waitForWindow(windowTitle, 30s), 0u) << demo->process().err();
    ASSERT_TRUE(waitForMode(demo->x(), 640, 480)) << "the switch to 640x480";

    Process other({wine, windowsBuild + "/mode_switcher.exe", "800", "600", "16"},
                  wineEnv(server_->display()));
    ASSERT_TRUE(waitUntil(30s, [&] { return other.out() == "switched\r\n"; }))
        << other.out() << other.err();
    ASSERT_TRUE(waitForMode(demo->x(), 800, 600)) << "the other program's switch";
    EXPECT_EQ(restoreWindow("mode switcher"), 0) << "the other program in front";
    // Minimised once it has looked at the mode: what the display shows
    // then is what it keeps.
    EXPECT_TRUE(waitUntil(20s, [&] { return windowState(windowTitle) == "minimised\n"; }));
    EXPECT_EQ(currentMode(demo->x()), (std::pair<int, int>{800, 600})) << "the other's mode";
    EXPECT_TRUE(demo->process().running());
    other.kill(SIGKILL);
    other.wait(20s);

    EXPECT_EQ(restoreWindow(windowTitle), 0);
    EXPECT_TRUE(waitForMode(demo->x(), 640, 480)) << "640x480 again";
    const Window back = windowAt(demo->x(), 0, 0);
    ASSERT_NE(back, 0u);
    demo->expectQuitOnEscape(back);
    EXPECT_TRUE(waitForMode(demo->x(), 1024, 768)) << "the desktop's mode after Escape";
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
