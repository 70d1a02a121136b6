/*
 * Starts throwaway X servers as child processes and tears them down with the object that owns
 * them. The public start functions build a command line and a temporary directory, then hand both
 * to a shared launcher, which runs the program and waits for it to report its display number
 * through a pipe. Failure comes back as a null pointer with the reason in `whyNot`, which must
 * therefore point to a string. From launch on, the object owns both process and directory, so
 * dropping it ends the server and deletes its files.
 */
#include "xserver.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "process.h"

namespace {
const char xorgDummyFlags[] = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    Modeline "640x480" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
    Modeline "800x480" 29.50 800 824 896 992 480 483 493 500 -hsync +vsync
    Modeline "640x400" 25.175 640 656 752 800 400 412 414 449 -hsync +vsync
EndSection
)";

// One X screen of its own card: "@" stands for the screen's number, "DEPTH"
// for its depth.
const char xorgDummyScreen[] = R"(Section "Device"
    Identifier "dummy@"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Screen"
    Identifier "screen@"
    Device "dummy@"
    Monitor "monitor"
    DefaultDepth DEPTH
    SubSection "Display"
        Depth DEPTH
        Modes "1024x768" "800x600" "640x480" "800x480" "640x400"
        Virtual 1024 768
    EndSubSection
EndSection
)";

// `text` with every `from` made `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, or the loop would keep finding matches.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The server's configuration: `screens` X screens in a row, each right
// of the one before.
std::string xorgDummyConfig(int depth, int screens)
{
    std::string config = xorgDummyFlags;
    std::string layout = "Section \"ServerLayout\"\n    Identifier \"layout\"\n";
    // Each pass adds a device and screen section to `config` and one line to `layout`, which is
    // closed at the end. With two screens the layout lines are `Screen 0 "screen0"` and `Screen 1
    // "screen1" RightOf "screen0"`.
    for (int i = 0; i < screens; ++i) {
        const std::string n = std::to_string(i);
        config += replaced(replaced(xorgDummyScreen, "@", n), "DEPTH", std::to_string(depth));
        layout += "    Screen " + n + " \"screen" + n + "\"";
        if (i > 0)
            layout += " RightOf \"screen" + std::to_string(i - 1) + "\"";
        layout += "\n";
    }
    return config + layout + "EndSection\n";
}

// Where `program` is on $PATH, "" when it is not.
std::string onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string p = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets an empty last entry be visited too; the break on `npos` ends the loop after the
    // final directory.
    while (start <= p.size()) {
        const size_t end = p.find(':', start);
        const std::string dir = p.substr(start, end == std::string::npos ? end : end - start);
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return dir + "/" + program;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}
} // namespace

// Only the exact value "true" counts; "1" or "TRUE" does not.
bool underCi()
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// With -displayfd the server picks a free display number itself and writes it, ended by a newline,
// once it is ready, so tests running side by side need not agree on numbers. Every early return
// drops `server`, whose destructor stops what runs and removes `dir`.
std::unique_ptr<XServer> XServer::launch(const std::string& program,
                                         const std::vector<std::string>& extra,
                                         const std::string& dir, std::string* whyNot)
{
    std::unique_ptr<XServer> server(new XServer());
    server->dir_ = dir; // the destructor removes it, also when the server does not start
    const std::string path = onPath(program);
    if (path.empty()) {
        *whyNot = program + " is not installed";
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        *whyNot = "pipe failed";
        return nullptr;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC); // the server has only the end it writes to
    std::vector<std::string> args = {path, "-displayfd", std::to_string(fds[1])};
    args.insert(args.end(), extra.begin(), extra.end());
    // What a test preloads is for the programs under test; a test that dies
    // must not leave its server behind.
    server->process_ = std::make_unique<Process>(args, std::vector<std::string>{"LD_PRELOAD"},
                                                 ProcessOptions{dir + "/server.log", SIGTERM});
    // The parent must give up its copy of the write end: only then does a server that dies early
    // show as end of file, ending the wait below at once instead of after 30 seconds.
    close(fds[1]);

    std::string number;
    struct pollfd pfd = {fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces, so reading goes on until the newline. The 200 ms poll keeps
    // the deadline checked while the server is silent.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        if (poll(&pfd, 1, 200) > 0) {
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            number.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *whyNot = program + " did not start: " + readFile(dir + "/server.log").substr(0, 2000);
        return nullptr; // the destructor stops what was started
    }
    // "99\n" becomes "99", and the display ":99".
    number.erase(number.find('\n'));
    server->display_ = ":" + number;
    return server;
}

std::unique_ptr<XServer> XServer::startXvfb(std::string* whyNot, int width, int height, int depth,
                                            const std::vector<std::string>& options)
{
    const std::string dir = makeTempDir();
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> args = {"-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), options.begin(), options.end());
    return launch("Xvfb", args, dir, whyNot);
}

// Leaving out -noreset is the point here: it is what lets the server reset when its last client
// leaves.
std::unique_ptr<XServer> XServer::startResettingXvfb(std::string* whyNot)
{
    return launch("Xvfb", {"-screen", "0", "1024x768x24", "-nolisten", "tcp"}, makeTempDir(),
                  whyNot);
}

std::unique_ptr<XServer> XServer::startXorgDummy(std::string* whyNot, int depth, int screens)
{
    // Checked before the temporary directory is made, so this return leaves nothing to clean up.
    if (geteuid() != 0) {
        *whyNot = "Xorg with the dummy driver needs root";
        return nullptr;
    }
    const std::string dir = makeTempDir();
    writeFile(dir + "/xorg.conf", xorgDummyConfig(depth, screens));
    // -sharevts and -novtswitch: the server stays on the virtual terminal
    // that is already showing and never switches, so running the tests on
    // a workstation leaves the user's screen alone.
    std::unique_ptr<XServer> server =
        launch("Xorg",
               {"-config", dir + "/xorg.conf", "-configdir", dir, "-logfile", dir + "/Xorg.log",
                "-noreset", "-nolisten", "tcp", "-sharevts", "-novtswitch"},
               dir, whyNot);
    if (server)
        server->log_ = dir + "/Xorg.log";
    return server;
}

// May be called more than once: after the first call `process_` is empty, and both this and
// signal() do nothing.
void XServer::stop()
{
    if (!process_)
        return;
    process_->stop(std::chrono::seconds(10));
    process_.reset();
}

void XServer::signal(int sig)
{
    if (process_)
        process_->kill(sig);
}

void XServer::removeFiles()
{
    if (!dir_.empty())
        removeTree(dir_);
    // Emptied so that the destructor does not remove the directory a second time. log() still
    // returns the old path, though the file is gone.
    dir_.clear();
}

XServer::~XServer()
{
    // The server goes first, since it may still be writing its log into the directory removed
    // next.
    stop();
    if (!dir_.empty())
        removeTree(dir_);
}
