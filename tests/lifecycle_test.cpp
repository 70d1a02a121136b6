// How the real binary starts and stops as an X11 program: its command line,
// the display it asks on, the question box's life, window options, the
// terminal prompt, and the processor time of a window hidden, or minimised
// under openbox and mutter. All on Xvfb; the game-mode cases are in
// gamemode_test.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gio/gio.h>

#include "question_box/session_bus.h"
#include "scene/scene.h"
#include "support/demo.h"
#include "support/driver.h"
#include "support/frame_log.h"
#include "support/proc.h"
#include "support/window_manager.h"
#include "support/window_properties.h"
#include "support/xserver.h"
#include "support/xvfb_test.h"

using namespace std::chrono_literals;

namespace {
using LifecycleTest = XvfbTest;

// ---- the command line -------------------------------------------------------
// (Bad command lines are in fault_test.)

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    bool withDisplay;
    int status;
    const char* out; // exact, or the start of it when `outStart` is set
    bool outStart;
    const char* err;
};

class CommandLineTest : public LifecycleTest,
                        public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, ExitsWithTheStatusAndTextsAndOpensNothing)
{
    const CommandLineCase& c = GetParam();
    XConnection x(display());
    std::vector<std::string> argv = {buildDir() + "/taravelle"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Process p(argv, {c.withDisplay ? "DISPLAY=" + display() : "DISPLAY"});
    const ProcessResult r = p.wait(20s);
    ASSERT_FALSE(r.timedOut) << "no question, no window: it must end by itself";
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, c.status);
    if (c.outStart)
        EXPECT_EQ(p.out().rfind(c.out, 0), 0u) << p.out();
    else
        EXPECT_EQ(p.out(), c.out);
    EXPECT_EQ(p.err(), c.err);
    EXPECT_TRUE(x.windowsNamed(questionTitle).empty());
    EXPECT_TRUE(x.windowsNamed(windowTitle).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Version",
                        {"--version"},
                        false,
                        0,
                        "taravelle 1.0\n"
                        "Copyright 2026 Dorvane Quillemet\n"
                        "Licence zlib: free to use, change and redistribute; no warranty.\n",
                        false,
                        ""},
        CommandLineCase{
            "Help", {"--help"}, false, 0, "Usage: taravelle [--fullscreen | --window]", true, ""},
        CommandLineCase{"HelpAmongToolkitOptions",
                        {"-display", ":1", "--help"},
                        false,
                        0,
                        "Usage: taravelle",
                        true,
                        ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpTest, NamesTheKeysTheToolkitOptionsAndTheEnvironment)
{
    Process p({buildDir() + "/taravelle", "--help"}, {"DISPLAY"});
    const ProcessResult r = p.wait(20s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    const std::string out = p.out();
    for (const char* part :
         {"Escape", "antialiasing", "wireframe", "--fullscreen", "--window", "--version",
          "-display NAME", "-geometry", "-iconic", "DISPLAY", "GLUT_FPS", "vblank_mode"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " missing from:\n" << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find("16 bits"), std::string::npos) << "an X server keeps its depth";
}

// --help and --version whose text cannot be written say so, as GNU tools do.
struct WriteErrorCase {
    const char* name;
    const char* option;
    const char* redirection; // of standard output, by the shell
    const char* err;
};

class WriteErrorTest : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteErrorTest, SaysSoAndExitsWithStatusOne)
{
    const WriteErrorCase& c = GetParam();
    Process p({"/bin/sh", "-c", std::string("exec \"$0\" \"$1\" ") + c.redirection,
               buildDir() + "/taravelle", c.option},
              {"DISPLAY"});
    const ProcessResult r = p.wait(20s);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(p.err(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteErrorTest,
    ::testing::Values(WriteErrorCase{"HelpToAFullDevice", "--help", ">/dev/full",
                                     "taravelle: write error: No space left on device\n"},
                      WriteErrorCase{"HelpToAClosedOutput", "--help", ">&-",
                                     "taravelle: write error: Bad file descriptor\n"},
                      WriteErrorCase{"VersionToAFullDevice", "--version", ">/dev/full",
                                     "taravelle: write error: No space left on device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --fullscreen and --window answer the question: no box is shown. On Xvfb
// full screen is never possible, so both open the window.
class AnsweredTest : public LifecycleTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AnsweredTest, OpensTheWindowWithoutAsking)
{
    const std::string report = expectedReport(driverStrings(display()));
    Demo demo(display(), {GetParam()});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    EXPECT_TRUE(demo.x().windowsNamed(questionTitle).empty()) << "the question is not shown";
    EXPECT_TRUE(childrenOf(demo.process().pid()).empty()) << "no helper was started";
    demo.expectOrdinaryWindow(w);
    EXPECT_EQ(demo.waitForOutput(report.size()), report);
    demo.expectQuitOnEscape(w);
    EXPECT_EQ(demo.process().out(), report + farewell);
    EXPECT_EQ(demo.process().err(), "");
}

INSTANTIATE_TEST_SUITE_P(Options, AnsweredTest, ::testing::Values("--fullscreen", "--window"),
                         [](const auto& info) { return std::string(info.param + 2); });

// ---- the display the question opens on --------------------------------------

struct DisplayCase {
    const char* name;
    bool otherServerInDisplay; // DISPLAY names another server; else DISPLAY is unset
};

class QuestionDisplayTest : public LifecycleTest,
                            public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(QuestionDisplayTest, BoxOpensOnTheDisplayOption)
{
    std::string why;
    std::unique_ptr<XServer> other =
        GetParam().otherServerInDisplay ? XServer::startXvfb(&why) : nullptr;
    if (GetParam().otherServerInDisplay) {
        ASSERT_TRUE(other) << why;
    }
    const std::string inherited = other ? "DISPLAY=" + other->display() : "DISPLAY";
    Demo demo(display(), {"-display", display()}, {inherited}, {});
    const Window box = demo.waitForQuestion();
    ASSERT_NE(box, 0u) << "no box on the -display server; stderr: " << demo.process().err();
    if (other) {
        XConnection elsewhere(other->display());
        EXPECT_TRUE(elsewhere.windowsNamed(questionTitle).empty()) << "nothing on $DISPLAY";
    }
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(Displays, QuestionDisplayTest,
                         ::testing::Values(DisplayCase{"DisplayNamesAnotherServer", true},
                                           DisplayCase{"DisplayUnset", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box opens on the program's own X display, whatever else the
// environment names: an empty -display is $DISPLAY, as Xlib reads it, and a
// GDK_BACKEND that cannot serve, or a Wayland display that is not this X
// display's desktop, leaves the box on X11.
struct BoxPlaceCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

class BoxPlaceTest : public LifecycleTest, public ::testing::WithParamInterface<BoxPlaceCase> {};

TEST_P(BoxPlaceTest, BoxOpensOnTheProgramsDisplay)
{
    Demo demo(display(), GetParam().args, GetParam().env);
    ASSERT_NE(demo.waitForQuestion(), 0u) << "no box; stderr: " << demo.process().err();
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(
    Places, BoxPlaceTest,
    ::testing::Values(BoxPlaceCase{"EmptyDisplayOption", {"-display", ""}, {}},
                      BoxPlaceCase{"UnusableBackend", {}, {"GDK_BACKEND=nonesuch"}},
                      BoxPlaceCase{"WaylandBackendNamingNoDesktop",
                                   {},
                                   {"GDK_BACKEND=wayland", "WAYLAND_DISPLAY=wayland-nonesuch"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the question box's life --------------------------------------------------

class KilledWhileAskingTest : public LifecycleTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledWhileAskingTest, TakesTheBoxWithIt)
{
    Demo demo(display());
    ASSERT_NE(demo.waitForQuestion(), 0u) << demo.process().err();
    const std::vector<pid_t> children = childrenOf(demo.process().pid());
    ASSERT_FALSE(children.empty());
    const pid_t helper = children.front();
    demo.process().kill(GetParam());
    const ProcessResult r = demo.process().wait(20s);
    ASSERT_TRUE(r.signaled) << "the program dies of the signal";
    EXPECT_EQ(r.signal, GetParam());
    EXPECT_TRUE(waitUntil(2s, [&] { return processEnded(helper); })) << "the helper lives on";
    EXPECT_TRUE(waitUntil(2s, [&] { return !demo.x().mappedWindowNamed(questionTitle); }))
        << "the box stays on screen";
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileAskingTest, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) { return std::string(strsignal(info.param)); });

// ---- window options -------------------------------------------------------------

struct GeometryCase {
    const char* name;
    std::vector<std::string> args;
    int x, y, width, height;
    const char* resources = nullptr; // the root's RESOURCE_MANAGER, as a desktop sets it
};

class GeometryTest : public LifecycleTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, WindowTakesTheToolkitsGeometry)
{
    const GeometryCase& c = GetParam();
    XConnection desktop(display());
    if (c.resources != nullptr) {
        XChangeProperty(desktop.get(), DefaultRootWindow(desktop.get()), XA_RESOURCE_MANAGER,
                        XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.resources),
                        static_cast<int>(std::strlen(c.resources)));
        XSync(desktop.get(), False);
    }
    Demo demo(display(), c.args);
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    int x, y, width, height;
    demo.x().geometry(w, &x, &y, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, GeometryTest,
    ::testing::Values(
        GeometryCase{"Default", {}, 100, 100, 350, 350},
        GeometryCase{"SizeAndPosition", {"-geometry", "500x400+10+20"}, 10, 20, 500, 400},
        GeometryCase{"SizeOnly", {"-geometry", "200x150"}, 100, 100, 200, 150},
        GeometryCase{"PositionOnly", {"-geometry", "+30+40"}, 30, 40, 350, 350},
        GeometryCase{
            "FromTheRightAndBottom", {"-geometry", "300x200-0-0"}, 1024 - 300, 768 - 200, 300, 200},
        // Without a size, offsets from the right or bottom count from the
        // default 350x350 (the screen is 1024x768).
        GeometryCase{"NoSizeFromTheRightAndBottom", {"-geometry", "-0-0"}, 674, 418, 350, 350},
        GeometryCase{"NoSizeFromTheRight", {"-geometry", "-10+10"}, 664, 10, 350, 350},
        GeometryCase{"NoSizeFromTheBottom", {"-geometry", "+20-30"}, 20, 388, 350, 350},
        GeometryCase{"Smallest", {"-geometry", "1x1+5+5"}, 5, 5, 1, 1},
        // The default size is for 96 dpi, scaled by the desktop's Xft.dpi
        // to the nearest pixel, halves up, between 96 and 480 dpi; a size
        // given is in pixels.
        GeometryCase{"Dpi192", {}, 100, 100, 700, 700, "Xft.dpi:\t192\n"},
        GeometryCase{"Dpi144AmongOthers",
                     {},
                     100,
                     100,
                     525,
                     525,
                     "Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n"},
        GeometryCase{"Dpi120HalfUp", {}, 100, 100, 438, 438, "Xft.dpi: 120\n"},
        GeometryCase{"Dpi97", {}, 100, 100, 354, 354, "Xft.dpi: 97\n"},
        GeometryCase{"Dpi96", {}, 100, 100, 350, 350, "Xft.dpi: 96\n"},
        GeometryCase{"Dpi95", {}, 100, 100, 350, 350, "Xft.dpi: 95\n"},
        GeometryCase{"Dpi479", {}, 100, 100, 1746, 1746, "Xft.dpi: 479\n"},
        GeometryCase{"Dpi480", {}, 100, 100, 1750, 1750, "Xft.dpi: 480\n"},
        GeometryCase{"Dpi481", {}, 100, 100, 1750, 1750, "Xft.dpi: 481\n"},
        GeometryCase{"Dpi1e9", {}, 100, 100, 1750, 1750, "Xft.dpi: 1e9\n"},
        GeometryCase{"DpiLargestDouble", {}, 100, 100, 1750, 1750, "Xft.dpi: 1.7e308\n"},
        GeometryCase{"DpiBeyondADouble", {}, 100, 100, 1750, 1750, "Xft.dpi: 1e309\n"},
        GeometryCase{"DpiBeyondADoubleBelowZero", {}, 100, 100, 350, 350, "Xft.dpi: -1e309\n"},
        GeometryCase{"DpiNotANumber", {}, 100, 100, 350, 350, "Xft.dpi: nan\n"},
        // Xrm keeps the blanks after a value.
        GeometryCase{"Dpi192TrailingBlank", {}, 100, 100, 700, 700, "Xft.dpi: 192 \n"},
        GeometryCase{"Dpi192TrailingTab", {}, 100, 100, 700, 700, "Xft.dpi: 192\t\n"},
        GeometryCase{"Dpi192BlankThenText", {}, 100, 100, 350, 350, "Xft.dpi: 192 x\n"},
        GeometryCase{"DpiFractional", {}, 100, 100, 527, 527, "Xft.dpi: 144.5\n"},
        GeometryCase{"DpiNoNumber", {}, 100, 100, 350, 350, "Xft.dpi: 192dpi\n"},
        GeometryCase{"OtherResourcesOnly", {}, 100, 100, 350, 350, "Xcursor.size: 48\n"},
        GeometryCase{
            "Dpi192SizeGiven", {"-geometry", "200x150"}, 100, 100, 200, 150, "Xft.dpi: 192\n"},
        GeometryCase{"Dpi192SizeAndPositionGiven",
                     {"-geometry", "350x350+10+20"},
                     10,
                     20,
                     350,
                     350,
                     "Xft.dpi: 192\n"},
        GeometryCase{
            "Dpi192PositionOnly", {"-geometry", "+30+40"}, 30, 40, 700, 700, "Xft.dpi: 192\n"},
        GeometryCase{"Dpi192NoSizeFromTheRightAndBottom",
                     {"-geometry", "-0-0"},
                     1024 - 700,
                     768 - 700,
                     700,
                     700,
                     "Xft.dpi: 192\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, IconicAsksForAnIconifiedStart)
{
    Demo demo(display(), {"-iconic"});
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    XWMHints* hints = XGetWMHints(demo.x().get(), w);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & StateHint);
    EXPECT_EQ(hints->initial_state, IconicState);
    XFree(hints);
    demo.expectQuitOnEscape(w);
}

// ---- the terminal prompt ----------------------------------------------------------

// The box's accessibility bridge is on only with a session bus that
// answers within the box's wait and names an accessibility bus (starting it
// on the bus) within a wait of its own. Without one the box starts no bus, which would outlive the
// program; an address that names no running bus counts as none, and so do autolaunch: and a bus
// that accepts connections but never answers (a wedged or stopped daemon): the box shows without
// accessibility.
enum class Listener {
    none,
    stale,          // a socket at $XDG_RUNTIME_DIR/bus that nothing listens on
    daemon,         // a bus daemon listening there
    silent,         // a socket that accepts connections and never answers: there,
                    // or at the address's @ABSTRACT@ or @PORT@ (TCP on 127.0.0.1)
    late,           // the daemon, reached through $XDG_RUNTIME_DIR/bus only a delay
                    // after each connection
    once,           // the daemon, reached through $XDG_RUNTIME_DIR/bus by the first
                    // connection only: later ones are accepted and never answered
    hangingLauncher // the daemon there, its accessibility bus's name owned by
                    // a caller that never answers
};

struct SessionBusCase {
    const char* name;
    const char* address; // DBUS_SESSION_BUS_ADDRESS given ("@RUNTIME@" for the
                         // runtime folder), nullptr for unset
    Listener listener;
    double delay;    // of a late daemon, in the box's waits (sessionBusWaitMs)
    bool accessible; // the box started the accessibility bus on the daemon
};

// A listening socket at `where` (filled in by the kernel for port 0) that
// accepts connections, as the kernel does up to its backlog, and never reads
// them; -1 when it cannot listen.
int silentSocket(sockaddr* where, socklen_t size)
{
    const int fd = socket(where->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, where, size) != 0 || listen(fd, 16) != 0 || getsockname(fd, where, &size) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

sockaddr_un unixAddress(const std::string& name, bool abstract)
{
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path + (abstract ? 1 : 0), name.data(),
                std::min(name.size(), sizeof where.sun_path - 2));
    return where;
}

socklen_t unixSize(const std::string& name, bool abstract)
{
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) +
                                  name.size() + (abstract ? 0 : 1));
}

// A session bus that answers late: each connection made to `path` is
// passed on to the bus at `bus` only `delay` after it was accepted, then
// relayed both ways until either side closes. With `onlyFirst`, the
// connections after the first are accepted and never passed on.
class LateBus {
  public:
    LateBus(const std::string& path, const std::string& bus, std::chrono::milliseconds delay,
            bool onlyFirst = false)
        : bus_(bus), delay_(delay), onlyFirst_(onlyFirst)
    {
        sockaddr_un where = unixAddress(path, false);
        listener_ = silentSocket(reinterpret_cast<sockaddr*>(&where), unixSize(path, false));
        if (listener_ >= 0 && pipe2(stop_, O_CLOEXEC) == 0)
            thread_ = std::thread([this] { run(); });
    }
    ~LateBus()
    {
        if (thread_.joinable()) {
            [[maybe_unused]] const ssize_t n = write(stop_[1], "x", 1);
            thread_.join();
        }
        for (const int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0)
                close(fd);
    }
    LateBus(const LateBus&) = delete;
    LateBus& operator=(const LateBus&) = delete;

    bool listening() const
    {
        return thread_.joinable();
    }

  private:
    struct Link {
        int client;
        int bus = -1; // until the delay has passed
        std::chrono::steady_clock::time_point due;
        bool held = false; // never passed on
    };

    void run()
    {
        std::vector<Link> links;
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            int wait = -1; // ms until the next link is due
            for (Link& link : links) {
                if (link.bus >= 0 || link.held)
                    continue;
                if (now >= link.due) {
                    sockaddr_un where = unixAddress(bus_, false);
                    link.bus = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    connect(link.bus, reinterpret_cast<sockaddr*>(&where), unixSize(bus_, false));
                } else {
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(link.due - now);
                    wait = wait < 0 ? int(left.count()) : std::min(wait, int(left.count()));
                }
            }
            std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Link& link : links) {
                if (link.bus >= 0)
                    fds.insert(fds.end(), {{link.client, POLLIN, 0}, {link.bus, POLLIN, 0}});
            }
            if (poll(fds.data(), fds.size(), wait) < 0)
                return;
            if (fds[0].revents != 0)
                break;
            if (fds[1].revents & POLLIN) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0)
                    links.push_back({client, -1, std::chrono::steady_clock::now() + delay_,
                                     onlyFirst_ && accepted_++ > 0});
            }
            size_t at = 2;
            for (auto link = links.begin(); link != links.end();) {
                bool open = true;
                if (link->bus >= 0) {
                    open = pass(fds[at], link->client, link->bus) &&
                           pass(fds[at + 1], link->bus, link->client);
                    at += 2;
                }
                if (!open) {
                    close(link->client);
                    close(link->bus);
                    link = links.erase(link);
                } else {
                    ++link;
                }
            }
        }
        for (const Link& link : links) {
            close(link.client);
            if (link.bus >= 0)
                close(link.bus);
        }
    }

    // Passes what `from` has to `to`; false once either side has closed.
    static bool pass(const pollfd& polled, int from, int to)
    {
        if (polled.revents == 0)
            return true;
        char buf[4096];
        const ssize_t n = read(from, buf, sizeof buf);
        return n > 0 && write(to, buf, static_cast<size_t>(n)) == n;
    }

    std::string bus_;
    std::chrono::milliseconds delay_;
    bool onlyFirst_;
    int accepted_ = 0;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// An owner of `name` on the bus at `address` that takes every call made to
// it and never answers, as an accessibility bus launcher that hangs.
class SilentOwner {
  public:
    SilentOwner(const std::string& address, const char* name)
    {
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (connection_ == nullptr)
            return;
        g_dbus_connection_add_filter(connection_, dropCalls, nullptr, nullptr);
        const guint32 doNotQueue = 4, primaryOwner = 1;
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name, doNotQueue), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        if (reply != nullptr) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            owns_ = result == primaryOwner;
            g_variant_unref(reply);
        }
    }
    ~SilentOwner()
    {
        if (connection_ != nullptr) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

    bool owns() const
    {
        return owns_;
    }

  private:
    static GDBusMessage* dropCalls(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                   gpointer)
    {
        if (incoming &&
            g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* connection_ = nullptr;
    bool owns_ = false;
};

// The box answered No, the window's Escape ends the program, the box had
// nothing to say about buses, and nothing carrying `mark` is left running.
void expectNoThenNothingLeft(Demo& demo, const ProcessMark& mark)
{
    demo.answer("alt+n");
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    demo.expectQuitOnEscape(w);
    EXPECT_EQ(demo.process().err(), "") << "the box has nothing to say about buses";
    std::vector<std::string> left;
    EXPECT_TRUE(waitUntil(5s,
                          [&] {
                              left.clear();
                              for (const pid_t pid : processesMarked(mark.entry()))
                                  left.push_back(commandName(pid));
                              return left.empty();
                          }))
        << "left running: " << ::testing::PrintToString(left);
}

class SessionBusTest : public LifecycleTest,
                       public ::testing::WithParamInterface<SessionBusCase> {};

TEST_P(SessionBusTest, BoxIsAccessibleOnlyWithABusAndNothingOutlivesTheProgram)
{
    const SessionBusCase& c = GetParam();
    const TempDir runtime;
    const std::string busPath = runtime.path() + "/bus";
    std::string address = c.address != nullptr ? c.address : "";
    const auto fill = [&](const std::string& placeholder, const std::string& value) {
        if (const size_t at = address.find(placeholder); at != std::string::npos)
            address.replace(at, placeholder.size(), value);
    };
    fill("@RUNTIME@", runtime.path());
    // The daemon and what it starts (the accessibility bus) end with the
    // test by this mark, the demo and what it starts by its own.
    const ProcessMark daemonMark, mark;
    std::unique_ptr<Process> daemon;
    std::unique_ptr<LateBus> late;
    std::unique_ptr<SilentOwner> owner;
    int listener = -1;
    if (c.listener == Listener::stale) {
        sockaddr_un where = unixAddress(busPath, false);
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), unixSize(busPath, false)), 0);
    } else if (c.listener == Listener::silent) {
        if (address.find("@ABSTRACT@") != std::string::npos) {
            const std::string name = runtime.path() + "/abstract-bus";
            sockaddr_un where = unixAddress(name, true);
            listener = silentSocket(reinterpret_cast<sockaddr*>(&where), unixSize(name, true));
            fill("@ABSTRACT@", name);
        } else if (address.find("@PORT@") != std::string::npos) {
            sockaddr_in where = {};
            where.sin_family = AF_INET;
            where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            listener = silentSocket(reinterpret_cast<sockaddr*>(&where), sizeof where);
            fill("@PORT@", std::to_string(ntohs(where.sin_port)));
        } else {
            sockaddr_un where = unixAddress(busPath, false);
            listener = silentSocket(reinterpret_cast<sockaddr*>(&where), unixSize(busPath, false));
        }
        ASSERT_GE(listener, 0) << "cannot listen for " << address;
    }
    if (c.listener == Listener::daemon || c.listener == Listener::late ||
        c.listener == Listener::once || c.listener == Listener::hangingLauncher) {
        // The session's own configuration; what it starts goes with it.
        const bool relayed = c.listener == Listener::late || c.listener == Listener::once;
        const std::string daemonPath = relayed ? runtime.path() + "/late-bus" : busPath;
        daemon = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                     "--address=unix:path=" + daemonPath},
            std::vector<std::string>{"DISPLAY", "XDG_RUNTIME_DIR=" + runtime.path(),
                                     "DBUS_SESSION_BUS_ADDRESS", daemonMark.entry()});
        ASSERT_TRUE(waitUntil(10s, [&] { return access(daemonPath.c_str(), F_OK) == 0; }))
            << daemon->err();
        if (c.listener == Listener::late) {
            const auto delay = std::chrono::milliseconds(std::lround(c.delay * sessionBusWaitMs));
            late = std::make_unique<LateBus>(busPath, daemonPath, delay);
            ASSERT_TRUE(late->listening());
        }
        if (c.listener == Listener::once) {
            late = std::make_unique<LateBus>(busPath, daemonPath, 0ms, true);
            ASSERT_TRUE(late->listening());
        }
        if (c.listener == Listener::hangingLauncher) {
            owner = std::make_unique<SilentOwner>("unix:path=" + daemonPath, "org.a11y.Bus");
            ASSERT_TRUE(owner->owns());
        }
    }
    // A D-Bus autolaunch finds this dbus-launch first on the path, which
    // only says it was asked.
    const std::string autolaunched = runtime.path() + "/autolaunched";
    writeFile(runtime.path() + "/dbus-launch",
              "#!/bin/sh\necho \"$*\" >>'" + autolaunched + "'\nexit 1\n");
    ASSERT_EQ(chmod((runtime.path() + "/dbus-launch").c_str(), 0700), 0);
    const char* path = std::getenv("PATH");
    Demo demo(
        display(), {},
        {mark.entry(), "XDG_RUNTIME_DIR=" + runtime.path(),
         c.address != nullptr ? "DBUS_SESSION_BUS_ADDRESS=" + address : "DBUS_SESSION_BUS_ADDRESS",
         "NO_AT_BRIDGE",
         "PATH=" + runtime.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
    ASSERT_NE(demo.waitForQuestion(), 0u) << demo.process().err();
    const std::vector<pid_t> children = childrenOf(demo.process().pid());
    ASSERT_FALSE(children.empty());
    const std::vector<pid_t> marked = processesMarked(mark.entry());
    ASSERT_NE(std::find(marked.begin(), marked.end(), children.front()), marked.end())
        << "the box is marked";
    // The box asks for the accessibility bus before the toolkit starts: by
    // now the bus's launcher runs, or never will.
    std::vector<std::string> started;
    for (const pid_t pid : processesMarked(daemonMark.entry()))
        started.push_back(commandName(pid));
    const bool launched =
        std::find(started.begin(), started.end(), "at-spi-bus-laun") != started.end();
    EXPECT_EQ(launched, c.accessible) << "on the bus: " << ::testing::PrintToString(started);

    expectNoThenNothingLeft(demo, mark);
    EXPECT_EQ(readFile(autolaunched), "") << "no bus autolaunched";
    if (listener >= 0)
        close(listener);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, SessionBusTest,
    ::testing::Values(
        SessionBusCase{"None", nullptr, Listener::none, 0, false},
        SessionBusCase{"NamedButNotRunning", "unix:path=/nonexistent/bus", Listener::none, 0,
                       false},
        SessionBusCase{"Autolaunch", "autolaunch:", Listener::none, 0, false},
        SessionBusCase{"Disabled", "disabled:", Listener::none, 0, false},
        SessionBusCase{"NamedAndRunning", "unix:path=@RUNTIME@/bus", Listener::daemon, 0, true},
        SessionBusCase{"NamedButNotUsable", "unix:path=@RUNTIME@/bus", Listener::stale, 0, false},
        SessionBusCase{"SecondOfTwoAddressesRuns",
                       "unix:abstract=/nonexistent/bus;unix:path=@RUNTIME@/bus", Listener::daemon,
                       0, true},
        SessionBusCase{"AutolaunchThenRunning", "autolaunch:;unix:path=@RUNTIME@/bus",
                       Listener::daemon, 0, true},
        SessionBusCase{"RunningButNotNamed", "unix:path=/nonexistent/bus", Listener::daemon, 0,
                       false},
        SessionBusCase{"InTheRuntimeFolder", nullptr, Listener::daemon, 0, true},
        SessionBusCase{"NamedEmptyInTheRuntimeFolder", "", Listener::daemon, 0, true},
        SessionBusCase{"NamedEmptyWithoutABus", "", Listener::none, 0, false},
        SessionBusCase{"StaleInTheRuntimeFolder", nullptr, Listener::stale, 0, false},
        SessionBusCase{"SilentPath", "unix:path=@RUNTIME@/bus", Listener::silent, 0, false},
        SessionBusCase{"SilentAbstract", "unix:abstract=@ABSTRACT@", Listener::silent, 0, false},
        SessionBusCase{"SilentTcp", "tcp:host=127.0.0.1,port=@PORT@", Listener::silent, 0, false},
        SessionBusCase{"SilentInTheRuntimeFolder", nullptr, Listener::silent, 0, false},
        SessionBusCase{"AnswersWithinTheWait", "unix:path=@RUNTIME@/bus", Listener::late, 0.6,
                       true},
        SessionBusCase{"AnswersAtTheEndOfTheWait", "unix:path=@RUNTIME@/bus", Listener::late, 1,
                       false},
        SessionBusCase{"AnswersAfterTheWait", nullptr, Listener::late, 3, false},
        // The session bus answers, then does not: the box shows all the same.
        SessionBusCase{"AnswersTheFirstConnectionOnly", "unix:path=@RUNTIME@/bus", Listener::once,
                       0, true},
        SessionBusCase{"AccessibilityLauncherNeverAnswers", "unix:path=@RUNTIME@/bus",
                       Listener::hangingLauncher, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A user's own accessibility bus (AT_SPI_BUS_ADDRESS) is the one the box's
// bridge talks to when it answers within the box's wait (sessionBusWaitMs);
// the session bus is not asked for another. One that answers too late, or
// never, leaves the box without accessibility, shown all the same.
enum class GivenBus {
    none,   // nothing at the address
    silent, // a socket that accepts connections and never answers
    daemon, // a bus daemon with the accessibility bus's own configuration
    late    // that daemon, reached through the address only a delay after
            // each connection
};

struct GivenBusCase {
    const char* name;
    GivenBus bus;
    double delay; // of a late daemon, in the box's waits (sessionBusWaitMs)
    bool bridged; // the box holds a connection on the given bus
};

// The processes at the other ends of the connections on the bus at
// `address` (their unique names' owners), but for this one's own.
std::vector<pid_t> connectedTo(const std::string& address)
{
    std::vector<pid_t> pids;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (connection == nullptr)
        return pids;
    const auto ask = [&](const char* method, GVariant* args, const char* replyType) {
        return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus",
                                           "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                           args, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE,
                                           10000, nullptr, nullptr);
    };
    if (GVariant* names = ask("ListNames", nullptr, "(as)")) {
        GVariantIter* each = nullptr;
        const gchar* name = nullptr;
        g_variant_get(names, "(as)", &each);
        while (g_variant_iter_next(each, "&s", &name)) {
            if (name[0] != ':' ||
                g_strcmp0(name, g_dbus_connection_get_unique_name(connection)) == 0)
                continue;
            if (GVariant* pid =
                    ask("GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)")) {
                guint32 value = 0;
                g_variant_get(pid, "(u)", &value);
                pids.push_back(static_cast<pid_t>(value));
                g_variant_unref(pid);
            }
        }
        g_variant_iter_free(each);
        g_variant_unref(names);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    std::sort(pids.begin(), pids.end());
    return pids;
}

class GivenAccessibilityBusTest : public LifecycleTest,
                                  public ::testing::WithParamInterface<GivenBusCase> {};

TEST_P(GivenAccessibilityBusTest, BoxTalksToItOnlyWhenItAnswersInTime)
{
    const GivenBusCase& c = GetParam();
    const TempDir runtime;
    const std::string given = runtime.path() + "/a11y-bus";
    const std::string daemonPath =
        c.bus == GivenBus::late ? runtime.path() + "/a11y-daemon" : given;
    const std::string sessionPath = runtime.path() + "/bus";
    // The buses and what they start end with the test by this mark, the
    // demo and what it starts by its own. What the accessibility bus starts
    // (its registry) has a runtime folder without a session bus: it would
    // start the session's accessibility launcher itself.
    const ProcessMark daemonMark, mark;
    const TempDir daemonRuntime;
    const auto daemonEnv = [&](const std::string& runtimePath) {
        return std::vector<std::string>{"DISPLAY", "XDG_RUNTIME_DIR=" + runtimePath,
                                        "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                                        daemonMark.entry()};
    };
    // A session bus whose accessibility launcher would start, were it asked.
    const Process session(
        {"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=unix:path=" + sessionPath},
        daemonEnv(runtime.path()));
    ASSERT_TRUE(waitUntil(10s, [&] { return access(sessionPath.c_str(), F_OK) == 0; }))
        << session.err();
    std::unique_ptr<Process> daemon;
    std::unique_ptr<LateBus> late;
    int listener = -1;
    if (c.bus == GivenBus::silent) {
        sockaddr_un where = unixAddress(given, false);
        listener = silentSocket(reinterpret_cast<sockaddr*>(&where), unixSize(given, false));
        ASSERT_GE(listener, 0) << "cannot listen at " << given;
    }
    if (c.bus == GivenBus::daemon || c.bus == GivenBus::late) {
        daemon = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/dbus-daemon",
                                     "--config-file=/usr/share/defaults/at-spi2/accessibility.conf",
                                     "--nofork", "--address=unix:path=" + daemonPath},
            daemonEnv(daemonRuntime.path()));
        ASSERT_TRUE(waitUntil(10s, [&] { return access(daemonPath.c_str(), F_OK) == 0; }))
            << daemon->err();
    }
    if (c.bus == GivenBus::late) {
        const auto delay = std::chrono::milliseconds(std::lround(c.delay * sessionBusWaitMs));
        late = std::make_unique<LateBus>(given, daemonPath, delay);
        ASSERT_TRUE(late->listening());
    }
    Demo demo(display(), {},
              {mark.entry(), "XDG_RUNTIME_DIR=" + runtime.path(),
               "DBUS_SESSION_BUS_ADDRESS=unix:path=" + sessionPath,
               "AT_SPI_BUS_ADDRESS=unix:path=" + given, "NO_AT_BRIDGE"});
    // Within the box's wait and the toolkit's start-up, far inside the
    // question's deadline: a bridge left to wait on a silent bus would hold
    // the box for 25 s.
    ASSERT_NE(demo.waitForQuestion(), 0u) << demo.process().err();
    const std::vector<pid_t> children = childrenOf(demo.process().pid());
    ASSERT_FALSE(children.empty());
    if (daemon != nullptr) {
        // The bridge connects while the toolkit starts, before the box is
        // shown; the box's own look-up has closed its connection by then,
        // which the daemon may not have seen yet. Through the relay the
        // daemon sees the relay's end.
        std::vector<pid_t> expected;
        if (c.bridged)
            expected.push_back(c.bus == GivenBus::late ? getpid() : children.front());
        std::vector<pid_t> connected;
        EXPECT_TRUE(waitUntil(5s,
                              [&] {
                                  connected = connectedTo("unix:path=" + daemonPath);
                                  return connected == expected;
                              }))
            << "connected: " << ::testing::PrintToString(connected) << ", expected "
            << ::testing::PrintToString(expected) << "; the box is " << children.front()
            << ", the relay " << getpid();
    }
    std::vector<std::string> started;
    for (const pid_t pid : processesMarked(daemonMark.entry()))
        started.push_back(commandName(pid));
    EXPECT_EQ(std::count(started.begin(), started.end(), "at-spi-bus-laun"), 0)
        << "the session bus was asked: " << ::testing::PrintToString(started);

    expectNoThenNothingLeft(demo, mark);
    if (listener >= 0)
        close(listener);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, GivenAccessibilityBusTest,
    ::testing::Values(GivenBusCase{"NotRunning", GivenBus::none, 0, false},
                      GivenBusCase{"Silent", GivenBus::silent, 0, false},
                      GivenBusCase{"Running", GivenBus::daemon, 0, true},
                      GivenBusCase{"AnswersWithinTheWait", GivenBus::late, 0.6, true},
                      GivenBusCase{"AnswersAtTheEndOfTheWait", GivenBus::late, 1, false},
                      GivenBusCase{"AnswersAfterTheWait", GivenBus::late, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The program run on a pseudo-terminal of its own, copied alone into a
// folder (no question box beside it), so that the question goes to the
// terminal. `shell` runs it through sh -c as "$0"; `outPath`, when given,
// takes its standard output.
class OnTerminal {
  public:
    OnTerminal(const std::string& display, const std::string& shell,
               const std::string& outPath = "")
    {
        writeFile(exe_, readFile(buildDir() + "/taravelle"));
        chmod(exe_.c_str(), 0755);
        // Everything the child needs is made before the fork: the suite
        // has threads of its own.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                env.push_back(*e);
        }
        env.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string sh = "/bin/sh", dashC = "-c", command = shell;
        char* argv[] = {sh.data(), dashC.data(), command.data(), exe_.data(), nullptr};
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (!outPath.empty()) {
                const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(out, 1);
                close(out);
            }
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        if (master_ >= 0)
            fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~OnTerminal()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }
    OnTerminal(const OnTerminal&) = delete;
    OnTerminal& operator=(const OnTerminal&) = delete;

    bool started() const
    {
        return pid_ > 0;
    }
    const std::string& folder() const
    {
        return temp_.path();
    }
    // Everything the terminal has shown so far.
    const std::string& shown()
    {
        char buf[4096];
        for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;)
            terminal_.append(buf, static_cast<size_t>(n));
        return terminal_;
    }
    bool shows(const std::string& text, std::chrono::milliseconds within)
    {
        return waitUntil(within, [&] { return shown().find(text) != std::string::npos; });
    }
    bool type(const std::string& text)
    {
        return write(master_, text.data(), text.size()) == ssize_t(text.size());
    }
    bool endsWithin(std::chrono::milliseconds within)
    {
        ended_ = waitUntil(within, [&] {
            shown();
            return waitpid(pid_, nullptr, WNOHANG) == pid_;
        });
        return ended_;
    }

  private:
    TempDir temp_;
    std::string exe_ = temp_.path() + "/taravelle";
    std::string terminal_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
};

const std::string promptLine = "Click Yes to go to full screen (Recommended) [Y/n] ";

// With no dialog possible and standard output redirected to a file, the
// question still shows on the terminal.
TEST_F(LifecycleTest, TerminalPromptShowsWithOutputRedirected)
{
    const std::string report = expectedReport(driverStrings(display()));
    const TempDir out;
    const std::string outPath = out.path() + "/out";
    XConnection x(display());
    OnTerminal terminal(display(), "exec \"$0\"", outPath);
    ASSERT_TRUE(terminal.started());
    EXPECT_TRUE(terminal.shows(promptLine, 20s)) << "the terminal showed: " << terminal.shown();
    EXPECT_EQ(readFile(outPath), "") << "the prompt is not in the redirected output";
    ASSERT_TRUE(terminal.type("n\n"));
    const Window w = x.waitForWindow(windowTitle, 20s);
    EXPECT_NE(w, 0u);
    EXPECT_TRUE(waitUntil(20s, [&] { return readFile(outPath).size() >= report.size(); }));
    EXPECT_EQ(readFile(outPath), report);
}

// A long answer pasted at the prompt is taken whole: nothing of it is left
// in the terminal for the shell to run once the program has ended.
TEST_F(LifecycleTest, PastedLongAnswerLeavesNothingForTheShell)
{
    XConnection x(display());
    // The program, then a shell reading the same terminal, as after a
    // command typed at a prompt.
    OnTerminal terminal(display(), "\"$0\"; exec /bin/sh");
    ASSERT_TRUE(terminal.started());
    const std::string file = terminal.folder() + "/FILE";
    EXPECT_TRUE(terminal.shows(promptLine, 20s)) << "the terminal showed: " << terminal.shown();
    ASSERT_TRUE(terminal.type("n" + std::string(1200, 'x') + ";touch " + file + ";\n"));
    const Window w = x.waitForWindow(windowTitle, 20s);
    ASSERT_NE(w, 0u) << "No opens the window";
    EXPECT_TRUE(x.focus(w));
    x.key("Escape");
    ASSERT_TRUE(terminal.type("exit\n"));
    EXPECT_TRUE(terminal.endsWithin(20s))
        << "the program and then the shell end; the terminal showed: " << terminal.shown();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the shell ran the rest of the answer";
}

// ---- closed standard streams --------------------------------------------------------

// A stream closed at start is not taken by the X connection: the window is
// drawn and Escape still ends the program.
struct ClosedStreamsCase {
    const char* name;
    const char* closing; // shell redirections
};

class ClosedStreamsTest : public LifecycleTest,
                          public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(ClosedStreamsTest, WindowIsDrawnAndEscapeQuits)
{
    // Mesa's loader reports on standard error as the context is made, after
    // the connection is open.
    Demo demo(display(), {"--window"}, {"LIBGL_DEBUG=verbose"},
              {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + GetParam().closing});
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    Image img;
    EXPECT_TRUE(waitUntil(20s, [&] {
        img = demo.x().grab(w);
        return colourCounts(img).size() > 1;
    })) << "the cube is drawn";
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStreamsTest,
                         ::testing::Values(ClosedStreamsCase{"Output", ">&-"},
                                           ClosedStreamsCase{"Error", "2>&-"},
                                           ClosedStreamsCase{"AllThree", "<&- >&- 2>&-"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a hidden window ----------------------------------------------------------------

// Among the first frames drawn again after a pause of `pause` ms, one shows
// the cube turned by the whole pause, exactly as a step of that length turns
// it from the program's last step before (the wrap rule included). The one
// or two before it may still show a step taken just as the window went; a
// step taken then and never shown (the window went between the step and its
// frame) is counted from the probe's log.
void expectFirstStepCoversThePause(const std::string& log, size_t drawnBeforeThePause, long pause)
{
    std::vector<Frame> frames;
    ASSERT_TRUE(waitUntil(5s, [&] {
        frames = readFrames(log);
        return frames.size() > drawnBeforeThePause + 3;
    })) << "the cube is drawn again";
    // The time of the program's last step before frame `k`.
    auto readBefore = [&](size_t k) {
        return frames[k].unshown.empty() ? frames[k - 1].ms : frames[k].unshown.back();
    };
    size_t i = drawnBeforeThePause;
    while (i < drawnBeforeThePause + 3 && frames[i].ms - readBefore(i) < pause - 5)
        ++i;
    const Frame &before = frames[i - 1], &after = frames[i];
    TurnAngles at = {static_cast<float>(before.angle[0]), static_cast<float>(before.angle[1]),
                     static_cast<float>(before.angle[2])};
    int from = before.ms;
    for (int unshown : after.unshown) {
        at = turnedBy(at, unshown - from);
        from = unshown;
    }
    const int step = after.ms - from;
    ASSERT_GE(step, pause - 5) << "no step of the first frames drawn again covers the pause of "
                               << pause << " ms";
    const TurnAngles expected = turnedBy(at, step);
    const float expectedAngles[3] = {expected.x, expected.y, expected.z};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(static_cast<float>(after.angle[k]), expectedAngles[k])
            << "axis " << k << " after " << step << " ms: from " << before.angle[k] << " at "
            << before.ms << " ms, " << after.unshown.size() << " steps unshown";
}

// Processor time of `pid` over `span`, in clock ticks.
long ticksOver(pid_t pid, std::chrono::milliseconds span)
{
    const long before = cpuTicks(pid);
    const auto end = std::chrono::steady_clock::now() + span;
    waitUntil(span + 1s, [&] { return std::chrono::steady_clock::now() >= end; });
    return cpuTicks(pid) - before;
}

// The demo in its window, every frame it draws logged by the frame probe.
struct LoggedDemo {
    explicit LoggedDemo(const std::string& display)
        : demo(display, {"--window"},
               {preloading({"libframe_probe.so"}), "TARAVELLE_PROBE_LOG=" + log})
    {
    }
    const TempDir temp;
    const std::string log = temp.path() + "/frames";
    Demo demo;
};

TEST_F(LifecycleTest, HiddenWindowStopsDrawingAndResumesWhereElapsedTimePutsTheCube)
{
    LoggedDemo run(display());
    Demo& demo = run.demo;
    const std::string& log = run.log;
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    const pid_t pid = demo.process().pid();
    ASSERT_TRUE(
        waitUntil(20s, [&] { return demo.process().out().find("Touches") != std::string::npos; }));
    const long visible = ticksOver(pid, 1500ms);

    XUnmapWindow(demo.x().get(), w);
    XSync(demo.x().get(), False);
    ASSERT_TRUE(waitUntil(5s, [&] { return !demo.x().mappedWindowNamed(windowTitle); }));
    ticksOver(pid, 200ms); // let the last frames drain
    const size_t drawnBeforeThePause = readFrames(log).size();
    const auto hiddenFrom = std::chrono::steady_clock::now();
    const long hidden = ticksOver(pid, 1500ms);
    EXPECT_GT(visible, 20) << "the visible window draws continuously";
    EXPECT_LT(hidden * 20, visible) << "hidden: " << hidden << " ticks, visible: " << visible;
    EXPECT_EQ(readFrames(log).size(), drawnBeforeThePause) << "no frames while hidden";

    XMapWindow(demo.x().get(), w);
    XSync(demo.x().get(), False);
    const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - hiddenFrom)
                           .count();
    ASSERT_TRUE(waitUntil(5s, [&] { return demo.x().mappedWindowNamed(windowTitle); }));
    expectFirstStepCoversThePause(log, drawnBeforeThePause, pause);
    EXPECT_TRUE(demo.process().running());
    demo.expectQuitOnEscape(w);
}

// ---- a minimised window, or one on another workspace ---------------------------------

// Hidden by the window manager: minimised as a task bar does it, or left on
// another workspace as a pager or a key does it. openbox unmaps a minimised
// window; mutter (as GNOME on Xorg runs it, compositing) keeps it mapped,
// iconic and _NET_WM_STATE_HIDDEN; i3 unmaps a workspace's frames and
// leaves their clients mapped, withdrawn; KWin compositing keeps a window
// on another desktop mapped and normal, its _NET_WM_DESKTOP not the
// current one. Each way nothing is drawn and next to no processor time is
// used; shown again, its first step covers the pause.
enum class Manager { openbox, mutter, i3, kwin };
enum class Hiding { minimised, otherDesktop };

struct MinimisedCase {
    const char* name;
    Manager manager;
    Hiding hiding;
    long hiddenState;   // the WM_STATE the window manager gives the hidden window
    bool staysViewable; // its map state then, the window manager's way
};

class MinimisedTest : public LifecycleTest, public ::testing::WithParamInterface<MinimisedCase> {
  protected:
    void SetUp() override
    {
        LifecycleTest::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        switch (GetParam().manager) {
        case Manager::openbox:
            wm_ = WindowManager::startOpenbox(display(), &why);
            break;
        case Manager::mutter:
            wm_ = WindowManager::startMutter(display(), &why);
            break;
        case Manager::i3:
            wm_ = WindowManager::startI3(display(), &why);
            break;
        case Manager::kwin:
            wm_ = WindowManager::startKWin(display(), &why, 2);
            break;
        }
        ASSERT_TRUE(wm_) << why;
    }
    void TearDown() override
    {
        wm_.reset();
    }
    std::unique_ptr<WindowManager> wm_;
};

TEST_P(MinimisedTest, NothingIsDrawnAndNextToNoProcessorTimeUsedUntilItShowsAgain)
{
    const MinimisedCase& c = GetParam();
    LoggedDemo run(display());
    Demo& demo = run.demo;
    const std::string& log = run.log;
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    Display* dpy = demo.x().get();
    const pid_t pid = demo.process().pid();
    ASSERT_TRUE(
        waitUntil(20s, [&] { return demo.process().out().find("Touches") != std::string::npos; }));
    ASSERT_TRUE(waitUntil(10s, [&] { return wmStateOf(dpy, w) == NormalState; }));
    // Shown, it draws on: frames keep coming, however busy the machine.
    const size_t drawnWhenShown = readFrames(log).size();
    EXPECT_TRUE(waitUntil(20s, [&] { return readFrames(log).size() >= drawnWhenShown + 30; }))
        << "the window shown draws continuously: " << readFrames(log).size() - drawnWhenShown
        << " frames in 20 s";

    if (c.hiding == Hiding::minimised) {
        minimise(dpy, w);
        ASSERT_TRUE(waitUntil(10s, [&] { return wmStateOf(dpy, w) == IconicState; }));
    } else {
        ASSERT_TRUE(waitUntil(10s, [&] { return currentDesktop(dpy) == 0; }));
        EXPECT_EQ(cardinalsOf(dpy, w, "_NET_WM_DESKTOP"), std::vector<unsigned long>{0});
        ASSERT_TRUE(wm_->showDesktop(1));
        ASSERT_TRUE(waitUntil(10s,
                              [&] {
                                  return currentDesktop(dpy) == 1 &&
                                         wmStateOf(dpy, w) == c.hiddenState &&
                                         demo.x().viewable(w) == c.staysViewable;
                              }))
            << "WM_STATE " << wmStateOf(dpy, w) << ", viewable " << demo.x().viewable(w);
    }
    EXPECT_EQ(wmStateOf(dpy, w), c.hiddenState);
    EXPECT_EQ(demo.x().viewable(w), c.staysViewable);
    ticksOver(pid, 500ms); // the program sees the state change; the last frames drain
    const size_t drawnBeforeThePause = readFrames(log).size();
    const auto minimisedFrom = std::chrono::steady_clock::now();
    const std::chrono::milliseconds interval = 2000ms;
    const long used = ticksOver(pid, interval);
    const long intervalTicks = sysconf(_SC_CLK_TCK) * interval.count() / 1000;
    EXPECT_LT(used * 50, intervalTicks)
        << "hidden: " << used << " ticks in " << intervalTicks << ", 2 % at most";
    EXPECT_EQ(readFrames(log).size(), drawnBeforeThePause) << "no frames while hidden";

    if (c.hiding == Hiding::minimised)
        activate(dpy, w);
    else
        ASSERT_TRUE(wm_->showDesktop(0));
    const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - minimisedFrom)
                           .count();
    ASSERT_TRUE(
        waitUntil(10s, [&] { return wmStateOf(dpy, w) == NormalState && demo.x().viewable(w); }));
    expectFirstStepCoversThePause(log, drawnBeforeThePause, pause);
    EXPECT_TRUE(demo.process().running());
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, MinimisedTest,
    ::testing::Values(
        MinimisedCase{"Openbox", Manager::openbox, Hiding::minimised, IconicState, false},
        MinimisedCase{"Mutter", Manager::mutter, Hiding::minimised, IconicState, true},
        MinimisedCase{"I3OtherWorkspace", Manager::i3, Hiding::otherDesktop, WithdrawnState, false},
        MinimisedCase{"KWinOtherDesktop", Manager::kwin, Hiding::otherDesktop, NormalState, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The marks a window manager may put on a minimised window it keeps mapped,
// set here by the test itself: WM_STATE Iconic alone, or a _NET_WM_STATE
// list (of any length) holding _NET_WM_STATE_HIDDEN.
struct MarkCase {
    const char* name;
    bool iconic;      // WM_STATE Iconic, else Normal
    int states;       // atoms in _NET_WM_STATE, none when 0
    int hiddenAt;     // the index of _NET_WM_STATE_HIDDEN among them, or -1
    bool drawsMarked; // whether the program goes on drawing
};

class MarkedMinimisedTest : public LifecycleTest, public ::testing::WithParamInterface<MarkCase> {};

void setWmState(Display* dpy, Window w, long state)
{
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    const long data[2] = {state, static_cast<long>(None)};
    XChangeProperty(dpy, w, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data), 2);
}

TEST_P(MarkedMinimisedTest, TheProgramDrawsOnlyWhileUnmarked)
{
    const MarkCase& c = GetParam();
    LoggedDemo run(display());
    Demo& demo = run.demo;
    const Window w = demo.waitForWindow();
    ASSERT_NE(w, 0u) << demo.process().err();
    ASSERT_TRUE(
        waitUntil(20s, [&] { return demo.process().out().find("Touches") != std::string::npos; }));
    XConnection wm(display());
    Display* dpy = wm.get();
    setWmState(dpy, w, NormalState);
    std::vector<long> atoms;
    for (int i = 0; i < c.states; ++i) {
        const std::string name =
            i == c.hiddenAt ? "_NET_WM_STATE_HIDDEN" : "_TARAVELLE_TEST_STATE_" + std::to_string(i);
        atoms.push_back(static_cast<long>(XInternAtom(dpy, name.c_str(), False)));
    }
    const Atom netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
    if (c.states > 0)
        XChangeProperty(dpy, w, netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), c.states);
    if (c.iconic)
        setWmState(dpy, w, IconicState);
    XSync(dpy, False);
    ticksOver(demo.process().pid(), 500ms); // the program sees the marks; the last frames drain
    const size_t marked = readFrames(run.log).size();
    if (c.drawsMarked) {
        EXPECT_TRUE(waitUntil(10s, [&] { return readFrames(run.log).size() > marked + 10; }))
            << "drawing on, marked";
    } else {
        ticksOver(demo.process().pid(), 1000ms);
        EXPECT_EQ(readFrames(run.log).size(), marked) << "no frames while marked minimised";
    }

    XDeleteProperty(dpy, w, netWmState);
    setWmState(dpy, w, NormalState);
    XSync(dpy, False);
    const size_t unmarked = readFrames(run.log).size();
    EXPECT_TRUE(waitUntil(10s, [&] { return readFrames(run.log).size() > unmarked + 10; }))
        << "drawing again once the marks are gone";
    demo.expectQuitOnEscape(w);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkedMinimisedTest,
                         ::testing::Values(MarkCase{"IconicAlone", true, 0, -1, false},
                                           MarkCase{"HiddenAlone", false, 1, 0, false},
                                           MarkCase{"HiddenThirtySecond", false, 32, 31, false},
                                           MarkCase{"HiddenThirtyThird", false, 33, 32, false},
                                           MarkCase{"HiddenLastOfAThousand", false, 1000, 999,
                                                    false},
                                           MarkCase{"ThousandWithoutHidden", false, 1000, -1, true},
                                           MarkCase{"Normal", false, 0, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
