/*
 * Runs weston, KWin or mutter nested in an Xvfb server, waits until its Xwayland serves clients
 * under a window manager, and clears up afterwards. start() sizes the outer screen from the
 * outputs' areas, prepares configuration in a temporary home, launches the program, waits for its
 * sockets and places the output windows. An early return there drops the half-built object, so the
 * destructor also cleans up after a failed start. XAUTHORITY in this process's environment and the
 * X sockets under /tmp are shared state, so two compositors must not live at once.
 * enterPrivateNamespace() comes first in a run: it provides the private /tmp and the PID 1 that
 * endOtherProcesses() checks for.
 */
#include "compositor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/colours.h"
#include "support/window_manager.h"
#include "support/x11.h"

using namespace std::chrono_literals;

namespace {
// Sockets here are named X plus the display number (X1 for :1). waitForXwayland() learns the
// display from a name that was not here before the launch.
const char socketDir[] = "/tmp/.X11-unix";

// The names in `dir`, shorter ones first and then by character, so that X2 comes before X10 and
// display numbers sort as numbers. Names starting with a dot are left out, "." and ".." among
// them. A folder that cannot be opened gives an empty list, the same as an empty folder.
std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// A listening X socket as an X server makes it: `path` in the file system,
// or in the abstract namespace with `abstract`. Inherited by children.
int listeningSocket(const std::string& path, bool abstract)
{
    // No SOCK_CLOEXEC: the descriptor has to survive the exec of the compositor, which is told its
    // number on the command line.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0; // abstract names start with a NUL
    std::memcpy(addr.sun_path + offset, path.c_str(), path.size());
    // The length decides an abstract name, since there all the bytes count: a trailing NUL would
    // make it another name. A path in the file system includes its NUL. For the 17 characters of
    // /tmp/.X11-unix/X1 both come to 20: 2 + 0 + 17 + 1 and 2 + 1 + 17 + 0.
    const socklen_t len =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + !abstract);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The entries of /tmp that `path` goes through ("a" for /tmp/a/b), as
// written and with its links followed.
std::vector<std::string> entriesOfTmp(const std::string& path)
{
    // The same entry usually comes twice, once from each form of the path; the caller drops
    // duplicates. For /tmp/link/src, where link points to /tmp/real, the result is "link" and
    // "real", and both are needed for the path to work again. When the path cannot be resolved,
    // weakly_canonical gives an empty path, which fails the /tmp/ test.
    std::vector<std::string> found;
    std::error_code error;
    for (const std::filesystem::path& p : {std::filesystem::path(path).lexically_normal(),
                                           std::filesystem::weakly_canonical(path, error)}) {
        const std::string s = p.string();
        // Without a further slash find() gives npos, and substr() then takes the rest: "/tmp/a"
        // gives "a".
        if (s.rfind("/tmp/", 0) == 0)
            found.push_back(s.substr(5, s.find('/', 5) - 5));
    }
    return found;
}

// An Xauthority file with one MIT-MAGIC-COOKIE-1 for display `number` on
// any host.
void writeXauthority(const std::string& path, const std::string& number)
{
    std::random_device random;
    std::string cookie(16, '\0');
    for (char& c : cookie)
        c = static_cast<char>(random());
    std::string data;
    // Each field is a two-byte length, high byte first, and then the bytes: the 18 characters of
    // MIT-MAGIC-COOKIE-1 are preceded by 0x00 0x12. The order of the calls below is the file
    // format: address, display number, name, cookie.
    auto field = [&](const std::string& s) {
        data += static_cast<char>(s.size() >> 8);
        data += static_cast<char>(s.size() & 0xff);
        data += s;
    };
    // The length is given because the two bytes are a number, not text. With the wild family the
    // address stays empty, so the entry matches whatever the host is called.
    data += std::string("\xff\xff", 2); // FamilyWild
    field("");
    field(number);
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
    writeFile(path, data);
}

// Each output's place on the outer screen, side by side: 1024x768 logical
// pixels at its scale (weston); KWin's nested outputs all of one size in
// device pixels, 1024x768 logical at the larger scale when they differ
// (the other output is then larger in logical pixels); nested mutter's monitors all of the one mode
// it is given, shown at the logical size in its fractional-scaling layout.
std::vector<OutputArea> outputAreas(CompositorKind kind, const CompositorScale& scale)
{
    // With scales 1 and 2, weston gets 1024x768 at x 0 and 2048x1536 at x 1024; KWin gets two of
    // 2048x1536, at x 0 and 2048. placeOutputs() finds the windows by these sizes and moves them
    // to these places, so the areas must agree with the options start() passes.
    std::vector<OutputArea> areas;
    // A second scale of 0 means "the same as the first". start() applies the same rule, and the
    // two must stay in step.
    const int second = scale.secondScale != 0 ? scale.secondScale : scale.scale;
    int x = 0;
    for (int i = 0; i < scale.outputs; ++i) {
        int factor = i == 1 ? second : scale.scale;
        if (kind == CompositorKind::kwin)
            factor = std::max(scale.scale, second);
        else if (kind == CompositorKind::mutter)
            factor = scale.framebuffer ? 1 : scale.scale;
        areas.push_back({x, 0, 1024 * factor, 768 * factor});
        x += 1024 * factor;
    }
    return areas;
}

} // namespace

// These names go into failure messages, and compositorMajorVersion() searches the program's output
// for them. The "?" is reached only by a value outside the enumeration.
std::string compositorName(CompositorKind kind)
{
    switch (kind) {
    case CompositorKind::weston:
        return "weston";
    case CompositorKind::kwin:
        return "kwin";
    case CompositorKind::mutter:
        return "mutter";
    }
    return "?";
}

// The programs that are absent or not executable, separated by spaces, such as "/usr/bin/Xwayland
// /usr/bin/weston"; empty when the compositor can be started. The paths are the ones start() runs,
// so a change there needs one here.
std::string compositorMissing(CompositorKind kind)
{
    std::vector<std::string> needed = {"/usr/bin/Xwayland"};
    switch (kind) {
    case CompositorKind::weston:
        needed.push_back("/usr/bin/weston");
        break;
    case CompositorKind::kwin:
        needed.insert(needed.end(), {"/usr/bin/kwin_wayland", "/usr/bin/dbus-run-session"});
        break;
    case CompositorKind::mutter:
        needed.insert(needed.end(), {"/usr/bin/mutter", "/usr/bin/dbus-run-session"});
        break;
    }
    std::string missing;
    for (const std::string& program : needed) {
        if (access(program.c_str(), X_OK) != 0)
            missing += (missing.empty() ? "" : " ") + program;
    }
    return missing;
}

// Meaningful only after start() has succeeded, as display_ is filled in while waiting for
// Xwayland. XAUTHORITY is read from this process's environment at the time of the call: start()
// sets it for KWin and mutter and leaves it unset for weston. The test for null is needed because
// a string cannot be built from a null pointer.
std::vector<std::string> Compositor::clientEnvironment() const
{
    return {"DISPLAY=" + display_, "WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + home_->path(),
            "HOME=" + home_->path(),
            std::string("XAUTHORITY=") +
                (std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : "")};
}

// The order matters: outer server, list of existing sockets, launch, wait for Xwayland, placing of
// outputs, resources. Each later step relies on what an earlier one found, and a null return on
// the way runs the destructor on what exists so far.
std::unique_ptr<Compositor> Compositor::start(CompositorKind kind, std::string* whyNot,
                                              const CompositorScale& scale)
{
    std::unique_ptr<Compositor> c(new Compositor());
    c->kind_ = kind;
    const int width = 1024 * scale.scale, height = 768 * scale.scale; // device pixels
    const std::string factor = std::to_string(scale.scale);
    const int second = scale.secondScale != 0 ? scale.secondScale : scale.scale;
    // Equal scales count as not mixed even with two outputs, so the plain command-line options
    // serve for them; only differing scales need the configuration files.
    const bool mixed = scale.outputs > 1 && second != scale.scale;
    c->outputs_ = outputAreas(kind, scale);
    const std::string outputs = std::to_string(scale.outputs);
    // The outer screen has to hold the rightmost and the lowest edge of the areas. For weston at
    // scales 1 and 2 that is 3072x1536, before the margin.
    int outerWidth = 0, outerHeight = 0;
    for (const OutputArea& a : c->outputs_) {
        outerWidth = std::max(outerWidth, a.x + a.width);
        outerHeight = std::max(outerHeight, a.y + a.height);
    }
    c->outer_ = XServer::startXvfb(whyNot, outerWidth + compositorOuterMargin,
                                   outerHeight + compositorOuterMargin);
    if (!c->outer_)
        return nullptr;
    c->home_ = std::make_unique<TempDir>("/tmp");
    const std::string& home = c->home_->path();
    // Taken after the outer server is up and before the compositor starts: the outer server's
    // socket is then a known one, and a name added later belongs to the new Xwayland. KWin's
    // socket, made further down by this function, counts as new too.
    const std::vector<std::string> before = entries(socketDir);
    // Home, configuration and runtime folder all lie in the temporary folder, so the user's own
    // settings play no part. The files written below under home/config are found through
    // XDG_CONFIG_HOME.
    std::vector<std::string> env = {"DISPLAY=" + c->outer_->display(),
                                    "XDG_RUNTIME_DIR=" + home,
                                    "HOME=" + home,
                                    "XDG_CONFIG_HOME=" + home + "/config",
                                    "LD_PRELOAD",
                                    "WAYLAND_DISPLAY",
                                    "XAUTHORITY",
                                    "DBUS_SESSION_BUS_ADDRESS"};
    // Xlib in this process and clientEnvironment() both read this variable. A value left from
    // outside would name the wrong file, and weston's case sets none to replace it.
    unsetenv("XAUTHORITY");

    switch (kind) {
    case CompositorKind::weston: {
        // Its own defaults but the desktop's fade in at start: the desktop
        // is there at once, as it stays.
        std::string ini = "[shell]\nstartup-animation=none\n";
        std::vector<std::string> args = {"/usr/bin/weston",
                                         "--backend=x11-backend.so",
                                         "--xwayland",
                                         "--socket=" + c->socket_,
                                         "--output-count=" + outputs,
                                         "--idle-time=0",
                                         "--config=" + home + "/weston.ini"};
        // With scales 1 and 2 this writes a section X1 with scale 1 and a section X2 with scale 2,
        // both of mode 1024x768; the second window then has 2048x1536 device pixels, as
        // outputAreas() expects.
        if (mixed) {
            // Each output its own scale: the X11 backend's [output]
            // sections for outputs named X1, X2..., whose mode is in logical
            // pixels; the size and scale options would override them all.
            for (int i = 0; i < scale.outputs; ++i)
                ini += "[output]\nname=X" + std::to_string(i + 1) +
                       "\nmode=1024x768\nscale=" + std::to_string(i == 1 ? second : scale.scale) +
                       "\n";
        } else {
            args.insert(args.end(), {"--width=1024", "--height=768", "--scale=" + factor});
        }
        writeFile(home + "/weston.ini", ini);
        c->process_ = std::make_unique<Process>(args, env);
        break;
    }
    case CompositorKind::kwin: {
        // The installed binary carries a file capability this kind of
        // machine refuses; a plain copy runs. Xwayland's display is set up
        // here, as Debian's kwin_wayland_wrapper does.
        const std::string kwin = home + "/kwin_wayland";
        std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
        // The first display number with neither a lock file nor a socket; either one alone marks
        // it as taken. With :0 in use, n ends at 1.
        int n = 0;
        while (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0 ||
               access((std::string(socketDir) + "/X" + std::to_string(n)).c_str(), F_OK) == 0)
            ++n;
        const std::string number = std::to_string(n);
        char pid[16];
        // The X lock format: the process ID right-aligned in ten characters and a newline, eleven
        // bytes in all. It names this process, which outlives the compositor, so another X server
        // looking for a free number does not take the lock for a stale one.
        std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
        writeFile("/tmp/.X" + number + "-lock", pid);
        const std::string path = std::string(socketDir) + "/X" + number;
        const int fsSocket = listeningSocket(path, false);
        // X clients on Linux may try the abstract name before the one in the file system, so
        // Xwayland is given both.
        const int abstractSocket = listeningSocket(path, true);
        if (fsSocket < 0 || abstractSocket < 0) {
            *whyNot = "cannot listen on " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        const std::string auth = home + "/xauthority";
        writeXauthority(auth, number);
        // The file is ready before KWin starts, as its path goes on the command line. This process
        // and its clients learn of it through XAUTHORITY below.
        env.push_back("KWIN_WAYLAND_NO_PERMISSION_CHECKS=1");
        if (scale.xftDpi) {
            // Plasma's "Apply scaling themselves" for legacy X11 programs.
            std::filesystem::create_directories(home + "/config");
            writeFile(home + "/config/kwinrc", "[Xwayland]\nScale=" + factor + "\n");
        }
        if (mixed) {
            // Outputs of one size in device pixels, each its scale from
            // KWin's own store: KWin 5 reads kscreen's file for the set of outputs
            // (named after the MD5 of their names, sorted and joined:
            // "X11-0X11-1"), KWin 6 its own.
            std::filesystem::create_directories(home + "/.local/share/kscreen");
            std::filesystem::create_directories(home + "/config");
            // The second output begins where the first ends in logical pixels. With scales 1 and 2
            // both are 2048 device pixels wide, so it starts at 2048 / 1; with scales 2 and 1 it
            // starts at 2048 / 2 = 1024.
            const std::string right =
                std::to_string(c->outputs_[0].width / scale.scale); // the first's logical width
            const std::string secondFactor = std::to_string(second);
            writeFile(home + "/.local/share/kscreen/cee56a7524aa450671c86439c69d18d2",
                      "[{\"id\": \"X11-0\", \"enabled\": true, \"primary\": true, "
                      "\"metadata\": {\"name\": \"X11-0\"}, \"pos\": {\"x\": 0, \"y\": 0}, "
                      "\"rotation\": 1, \"scale\": " +
                          factor +
                          "}, {\"id\": \"X11-1\", \"enabled\": true, \"metadata\": {\"name\": "
                          "\"X11-1\"}, \"pos\": {\"x\": " +
                          right + ", \"y\": 0}, \"rotation\": 1, \"scale\": " + secondFactor +
                          "}]\n");
            writeFile(home + "/config/kwinoutputconfig.json",
                      "[{\"name\": \"outputs\", \"data\": [{\"connectorName\": \"X11-0\", "
                      "\"scale\": " +
                          factor + "}, {\"connectorName\": \"X11-1\", \"scale\": " + secondFactor +
                          "}]}, {\"name\": \"setups\", \"data\": [{\"lidClosed\": false, "
                          "\"outputs\": [{\"enabled\": true, \"outputIndex\": 0, \"position\": "
                          "{\"x\": 0, \"y\": 0}, \"priority\": 0}, {\"enabled\": true, "
                          "\"outputIndex\": 1, \"position\": {\"x\": " +
                          right + ", \"y\": 0}, \"priority\": 1}]}]}]\n");
        } else if (scale.scale != 1) {
            // KWin 6 takes an output's scale from its own store, where an
            // output of no physical size gets 1 whatever --scale says.
            std::filesystem::create_directories(home + "/config");
            writeFile(home + "/config/kwinoutputconfig.json",
                      "[{\"name\": \"outputs\", \"data\": [{\"connectorName\": \"X11-1\", "
                      "\"scale\": " +
                          factor +
                          "}]}, {\"name\": \"setups\", \"data\": [{\"lidClosed\": false, "
                          "\"outputs\": [{\"enabled\": true, \"outputIndex\": 0, \"position\": "
                          "{\"x\": 0, \"y\": 0}, \"priority\": 0}]}]}]\n");
        }
        // With equal scales the size is logical and --scale enlarges it. With mixed scales the
        // size is already in device pixels and --scale is 1, since the real factors come from the
        // files written above; passing a factor here as well would make the windows differ from
        // outputAreas().
        c->process_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/dbus-run-session",
                                     "--",
                                     kwin,
                                     "--x11-display",
                                     c->outer_->display(),
                                     "--socket",
                                     c->socket_,
                                     "--width",
                                     mixed ? std::to_string(c->outputs_[0].width) : "1024",
                                     "--height",
                                     mixed ? std::to_string(c->outputs_[0].height) : "768",
                                     "--scale",
                                     mixed ? "1" : factor,
                                     "--output-count",
                                     outputs,
                                     "--xwayland",
                                     "--xwayland-fd",
                                     std::to_string(fsSocket),
                                     "--xwayland-fd",
                                     std::to_string(abstractSocket),
                                     "--xwayland-display",
                                     ":" + number,
                                     "--xwayland-xauthority",
                                     auth},
            env);
        // The child has its own copies of both sockets by now. Closing them only after the launch
        // is essential, and keeping them would leave two descriptors open for each start.
        close(fsSocket);
        close(abstractSocket);
        // Needed before waitForXwayland(), whose connection to the new display takes its cookie
        // from this file.
        setenv("XAUTHORITY", auth.c_str(), 1);
        break;
    }
    case CompositorKind::mutter:
        // Unlike the sizes for the other two, the mode is in device pixels: at scale 2 it is
        // 2048x1536, with the scale given separately.
        env.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(width) + "x" +
                      std::to_string(height));
        env.push_back("MUTTER_DEBUG_NUM_DUMMY_MONITORS=" + outputs);
        // One scale for each monitor, separated by commas: "1,2" for a first scale of 1 and a
        // second of 2, or "2,2" when no second scale is given.
        env.push_back(
            "MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" +
            (scale.outputs == 1
                 ? factor
                 : factor + "," +
                       std::to_string(scale.secondScale != 0 ? scale.secondScale : scale.scale)));
        if (scale.framebuffer || scale.nativeXwayland) {
            // Experimental features through a keyfile settings backend.
            std::string features = "'scale-monitor-framebuffer'";
            if (scale.nativeXwayland)
                features += ", 'xwayland-native-scaling'";
            // GLib's keyfile backend reads this path below XDG_CONFIG_HOME, so file and variable
            // only work together. The backend is switched only when a feature is wanted.
            std::filesystem::create_directories(home + "/config/glib-2.0/settings");
            writeFile(home + "/config/glib-2.0/settings/keyfile",
                      "[org/gnome/mutter]\nexperimental-features=[" + features + "]\n");
            env.push_back("GSETTINGS_BACKEND=keyfile");
        }
        c->process_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/dbus-run-session", "--", "/usr/bin/mutter",
                                     "--nested", "--wayland", "--wayland-display", c->socket_},
            env);
        break;
    }
    // Has to come before the steps below: it fills in display_ and, for mutter, sets XAUTHORITY,
    // and the resources can only be set on a display that answers.
    if (!c->waitForXwayland(before, whyNot))
        return nullptr;
    if (scale.outputs > 1 && kind != CompositorKind::mutter && !c->placeOutputs(whyNot))
        return nullptr;
    if (scale.xftDpi) {
        Display* dpy = XOpenDisplay(c->display_.c_str());
        if (dpy == nullptr) {
            *whyNot = "cannot open " + c->display_;
            return nullptr;
        }
        // 96 dpi is the unscaled value, so scale 2 gives 192. The property replaces what the root
        // window had; its length leaves out the final NUL, and closing the display sends the
        // request.
        const std::string resources = "Xft.dpi:\t" + std::to_string(96 * scale.scale) + "\n";
        XChangeProperty(dpy, DefaultRootWindow(dpy), XA_RESOURCE_MANAGER, XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(resources.c_str()),
                        static_cast<int>(resources.size()));
        XCloseDisplay(dpy);
    }
    return c;
}

// Waits in stages: first for the Wayland socket and a new X socket, then for mutter's Xauthority
// file, last for a window manager on the display. A socket alone is not enough, as KWin's exists
// before KWin itself does. `before` must have been listed ahead of the launch.
bool Compositor::waitForXwayland(const std::vector<std::string>& before, std::string* whyNot)
{
    const std::string wayland = home_->path() + "/" + socket_;
    std::string found;
    const bool listening = waitUntil(30s, [&] {
        if (!process_->running())
            return false;
        if (access(wayland.c_str(), F_OK) != 0)
            return false;
        // The lowest new X socket: mutter keeps the next one for itself.
        for (const std::string& name : entries(socketDir)) {
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                found = name;
                return true;
            }
        }
        return false;
    });
    if (!listening) {
        *whyNot = compositorName(kind_) + " gave no Wayland and X sockets: " + log();
        return false;
    }
    // The socket's name without its X is the display number: X1 becomes :1.
    display_ = ":" + found.substr(1);
    if (kind_ == CompositorKind::mutter) {
        // Its Xauthority file comes with the sockets.
        std::string auth;
        // The folder is read directly because entries() leaves out names that start with a dot.
        // The 21 characters compared are the fixed part of the name; what follows differs from run
        // to run, so the whole name cannot be known beforehand.
        waitUntil(10s, [&] {
            if (DIR* d = opendir(home_->path().c_str())) {
                while (const dirent* e = readdir(d)) {
                    if (std::strncmp(e->d_name, ".mutter-Xwaylandauth.", 21) == 0)
                        auth = home_->path() + "/" + e->d_name;
                }
                closedir(d);
            }
            return !auth.empty();
        });
        if (auth.empty()) {
            *whyNot = "mutter made no Xauthority file";
            return false;
        }
        setenv("XAUTHORITY", auth.c_str(), 1);
    }
    // The first client starts Xwayland where the compositor waits for one;
    // windows are managed once its window manager has the screen.
    std::unique_ptr<XConnection> x; // watched, as every test connection
    // A refused connection is not yet a failure: XConnection throws, and the next round tries
    // again. Once made, the connection is kept and only the question about the window manager is
    // repeated.
    const bool managed = waitUntil(60s, [&] {
        if (!process_->running())
            return false;
        if (!x) {
            try {
                x = std::make_unique<XConnection>(display_);
            } catch (const std::runtime_error&) {
                return false;
            }
        }
        return hasWindowManager(x->get());
    });
    x.reset();
    if (!managed) {
        *whyNot = compositorName(kind_) + "'s Xwayland " + display_ +
                  " never had a window manager: " + log();
        return false;
    }
    return true;
}

// Moves the compositor's windows on the outer screen to the places in outputs_ and waits until the
// server reports them there, so that a pixel of the outer screen can be assigned to an output by
// its area alone.
bool Compositor::placeOutputs(std::string* whyNot)
{
    XConnection x(outer_->display());
    const std::size_t count = outputs_.size();
    std::vector<Window> windows;
    waitUntil(20s, [&] {
        // Each round starts afresh, as windows may still be appearing or changing size. Only
        // visible windows with exactly the size of an output count, which keeps other windows of
        // the compositor out.
        windows.clear();
        for (Window w : x.children(DefaultRootWindow(x.get()))) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x.get(), w, &a) && a.map_state == IsViewable &&
                std::any_of(outputs_.begin(), outputs_.end(), [&](const OutputArea& o) {
                    return a.width == o.width && a.height == o.height;
                }))
                windows.push_back(w);
        }
        return windows.size() == count;
    });
    if (windows.size() != count) {
        *whyNot = "not " + std::to_string(count) + " output windows on the outer screen";
        return false;
    }
    // Made in the outputs' order, the numbers growing.
    std::sort(windows.begin(), windows.end());
    for (std::size_t i = 0; i < count; ++i)
        XMoveWindow(x.get(), windows[i], outputs_[i].x, outputs_[i].y);
    // Pushes the moves out and waits for the server to handle them before their effect is polled.
    XSync(x.get(), False);
    return waitUntil(20s, [&] {
        for (std::size_t i = 0; i < count; ++i) {
            int left = 0, top = 0, w = 0, h = 0;
            x.geometry(windows[i], &left, &top, &w, &h);
            if (left != outputs_[i].x || top != outputs_[i].y || w != outputs_[i].width ||
                h != outputs_[i].height)
                return false;
        }
        return true;
    });
}

// Judges one output's picture by two pixels of its left column, the top and the bottom one. For
// weston the bottom must be neither black nor the colour at the top, so a screen of one colour
// counts as not drawn; for mutter it only must not be black; KWin is not tested and passes at
// once.
bool Compositor::desktopDrawn(const Image& output) const
{
    const Rgb panel = output.at(0, 0), below = output.at(0, output.height - 1);
    switch (kind_) {
    case CompositorKind::weston:
        return !(below == black) && !(below == panel);
    case CompositorKind::kwin:
        return true;
    case CompositorKind::mutter:
        return !(below == black);
    }
    return false;
}

// Reads the number after the name in the output of --version: "mutter 43.8" gives 43, as atoi
// stops at the dot. The result is 0 when the name is not found, so callers comparing versions see
// an unknown one as older than the rest.
int compositorMajorVersion(CompositorKind kind)
{
    const std::string name = kind == CompositorKind::kwin ? "kwin" : compositorName(kind);
    Process version(
        {"/usr/bin/" + std::string(kind == CompositorKind::kwin ? "kwin_wayland" : name),
         "--version"},
        {});
    version.wait(std::chrono::seconds(20));
    const std::string out = version.out();
    const size_t at = out.find(name + " ");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + name.size() + 1);
}

// Processes go before files: the compositor is asked to stop while its outer display still exists,
// then the outer server goes, then whatever they left running. Only then is the home folder
// removed, which those processes have sockets and files in. process_ is null when start() failed
// before the launch.
Compositor::~Compositor()
{
    if (process_) {
        process_->stop(10s);
        process_.reset();
    }
    outer_.reset();
    endOtherProcesses(); // Xwayland, D-Bus, helpers the compositor started
    unsetenv("XAUTHORITY");
    home_.reset();
    for (const std::string& name : entries("/tmp")) {
        if (name.rfind(".X", 0) == 0)
            unlink(("/tmp/" + name).c_str());
    }
    // Clears the sockets of all displays, not only this one's, so no other X server may be in use
    // at this point. The next start() then finds no old name in its list.
    for (const std::string& name : entries(socketDir))
        unlink((std::string(socketDir) + "/" + name).c_str());
}

namespace {
// The numeric names in /proc apart from 1. Names such as "self" become 0 through atoi and are
// dropped by the same test as PID 1, which is this program itself when endOtherProcesses() gets
// this far.
std::vector<pid_t> otherProcesses()
{
    std::vector<pid_t> pids;
    for (const std::string& name : entries("/proc")) {
        const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
        if (pid > 1)
            pids.push_back(pid);
    }
    return pids;
}
} // namespace

// Does nothing unless this process is PID 1, since outside the namespace the list would hold the
// whole machine's processes. It ends and reaps children of any origin, so objects that still
// manage a process should be gone first, as the destructor sees to.
void endOtherProcesses()
{
    // Inside the private namespace every other process is one the suite
    // started, directly or through what it started.
    if (getpid() != 1)
        return;
    for (pid_t pid : otherProcesses())
        kill(pid, SIGKILL);
    // Killed processes stay in /proc until someone waits for them. Orphans are handed to PID 1, so
    // this process has to reap them too; each round collects all that have ended and then looks
    // whether any are left.
    waitUntil(10s, [] {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        return otherProcesses().empty();
    });
}

// Runs twice in one start of the suite. The first time it replaces the program with unshare, which
// runs the same program again with the same arguments; on success that call never returns. The
// second time the program is PID 1 and goes on to build its own /tmp. False comes with the reason
// in `whyNot`.
bool enterPrivateNamespace(int argc, char** argv, std::string* whyNot)
{
    if (getpid() != 1) {
        if (geteuid() != 0) {
            *whyNot = "a private mount, network and PID namespace needs root";
            return false;
        }
        // --kill-child: should unshare be killed (a test's time limit), all
        // of it goes.
        char self[4096];
        // readlink() writes no NUL, so one byte of the buffer is kept back for it.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            *whyNot = "cannot read /proc/self/exe";
            return false;
        }
        self[n] = '\0';
        // The new network namespace also separates abstract sockets, which a private /tmp would
        // not do. --fork makes the program PID 1, and --mount-proc gives a /proc that shows only
        // the new namespace, which otherProcesses() depends on.
        std::vector<char*> args = {const_cast<char*>("/usr/bin/unshare"),
                                   const_cast<char*>("--mount"),
                                   const_cast<char*>("--net"),
                                   const_cast<char*>("--pid"),
                                   const_cast<char*>("--fork"),
                                   const_cast<char*>("--mount-proc"),
                                   const_cast<char*>("--kill-child"),
                                   self};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        // execv() finds the end of the arguments by this null.
        args.push_back(nullptr);
        execv(args[0], args.data());
        *whyNot = std::string("cannot run unshare: ") + std::strerror(errno);
        return false;
    }
    // What the suite runs from may be in /tmp too (a checkout, a build
    // folder, $TMPDIR): those entries of the old /tmp are bound back into
    // the new one, reached through the old one held open.
    std::vector<std::string> kept;
    for (const std::string& path : {buildDir(), std::string(TARAVELLE_SOURCE_DIR), scratchRoot()}) {
        for (const std::string& entry : entriesOfTmp(path)) {
            // The X servers' own (.X11-unix, .X0-lock) are made afresh.
            if (entry.rfind(".X", 0) != 0 &&
                std::find(kept.begin(), kept.end(), entry) == kept.end())
                kept.push_back(entry);
        }
    }
    // Must be opened before the mount below, which hides the old /tmp from path lookups; the
    // descriptor still leads to it.
    const int oldTmp = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (oldTmp < 0) {
        *whyNot = std::string("cannot open /tmp: ") + std::strerror(errno);
        return false;
    }
    if (mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
        *whyNot = std::string("cannot mount a tmpfs on /tmp: ") + std::strerror(errno);
        close(oldTmp);
        return false;
    }
    for (const std::string& entry : kept) {
        struct stat st = {};
        const std::string to = "/tmp/" + entry;
        // The entry itself is examined, not what it points to, so that a link is made again as a
        // link. Its target, if in /tmp, is an entry of its own in `kept`.
        if (fstatat(oldTmp, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // not there yet: made in the new /tmp
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlinkat(oldTmp, entry.c_str(), target, sizeof target - 1);
            target[n > 0 ? n : 0] = '\0';
            if (n <= 0 || symlink(target, to.c_str()) != 0) {
                *whyNot = "cannot keep the link " + to + ": " + std::strerror(errno);
                close(oldTmp);
                return false;
            }
            continue;
        }
        // A bind mount needs something of the same kind to cover: a folder for a folder, a file
        // for anything else. The modes given here are hidden by what is mounted on top.
        if (S_ISDIR(st.st_mode))
            mkdir(to.c_str(), 0700);
        else
            close(open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        // Goes through the open descriptor to the old /tmp; the plain path would now lead to the
        // new, empty one. MS_REC brings along what is mounted below the entry.
        const std::string from = "/proc/self/fd/" + std::to_string(oldTmp) + "/" + entry;
        if (mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            *whyNot = "cannot keep " + to + ": " + std::strerror(errno);
            close(oldTmp);
            return false;
        }
    }
    close(oldTmp);
    // bind() makes no folders, so this one has to exist before listeningSocket() is used. mkdir()
    // is subject to the umask, and chmod() then sets the full mode.
    mkdir(socketDir, 01777);
    chmod(socketDir, 01777);
    return true;
}
