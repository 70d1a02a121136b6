// The start-up question on Linux: a GTK dialog in a helper process beside
// the program, or the terminal when no dialog can be shown.
#include "app/linux_question.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/linux_helpers.h"
#include "app/question.h"
#include "app/x11_xwayland.h"

bool isYes(const char* line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    if (line[0] == '\n' || (line[0] == '\r' && line[1] == '\n'))
        return true; // Enter alone: the default answer, as in the box
    if (*line != 'y' && *line != 'Y')
        return false;
    ++line;
    if ((line[0] == 'e' || line[0] == 'E') && (line[1] == 's' || line[1] == 'S'))
        line += 2;
    while (*line == ' ' || *line == '\t' || *line == '\r')
        ++line;
    return *line == '\n' || *line == '\0';
}

namespace {
// Whether something accepts connections on the Unix socket `name`, in the
// file system or, with `abstract`, in the abstract namespace.
bool listening(const char* name, std::size_t length, bool abstract)
{
    sockaddr_un where = {};
    where.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0; // abstract names start with a NUL
    if (length == 0 || offset + length >= sizeof where.sun_path)
        return false;
    std::memcpy(where.sun_path + offset, name, length);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const socklen_t size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + length);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&where), size) == 0;
    close(fd);
    return connected;
}

// The value of `key` in one D-Bus address ("unix:path=/run/user/1000/bus"),
// unescaped into `value`; false when the address has none.
bool addressValue(const char* address, std::size_t length, const char* key, char* value,
                  std::size_t size)
{
    const std::size_t keyLength = std::strlen(key);
    for (std::size_t at = 0; at < length;) {
        std::size_t end = at;
        while (end < length && address[end] != ',')
            ++end;
        if (end - at > keyLength && std::strncmp(address + at, key, keyLength) == 0 &&
            address[at + keyLength] == '=') {
            std::size_t n = 0;
            for (std::size_t i = at + keyLength + 1; i < end && n + 1 < size; ++i) {
                if (address[i] == '%' && i + 2 < end) {
                    const char hex[3] = {address[i + 1], address[i + 2], '\0'};
                    value[n++] = static_cast<char>(std::strtol(hex, nullptr, 16));
                    i += 2;
                } else {
                    value[n++] = address[i];
                }
            }
            value[n] = '\0';
            return true;
        }
        at = end + 1;
    }
    return false;
}

// Whether a session bus runs at one of the addresses in `addresses`
// (separated by ';'). autolaunch: and disabled: name none; neither does a
// socket nothing listens on. Network transports are taken as they are.
bool busRunsAt(const char* addresses)
{
    for (const char* at = addresses; *at != '\0';) {
        const char* end = std::strchr(at, ';');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - at) : std::strlen(at);
        const char* colon = static_cast<const char*>(std::memchr(at, ':', length));
        if (colon != nullptr) {
            const std::string_view transport(at, static_cast<std::size_t>(colon - at));
            const char* rest = colon + 1;
            const std::size_t restLength = length - static_cast<std::size_t>(rest - at);
            char name[PATH_MAX];
            if (transport == "unix") {
                if (addressValue(rest, restLength, "path", name, sizeof name) &&
                    listening(name, std::strlen(name), false))
                    return true;
                if (addressValue(rest, restLength, "abstract", name, sizeof name) &&
                    listening(name, std::strlen(name), true))
                    return true;
            } else if (transport == "tcp" || transport == "nonce-tcp") {
                return true;
            }
        }
        if (end == nullptr)
            break;
        at = end + 1;
    }
    return false;
}

// Whether a session bus is there to talk to: named in the environment, or
// at its usual place in the user's runtime folder.
bool sessionBusPresent()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return busRunsAt(address);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return false;
    char path[PATH_MAX];
    const int n = std::snprintf(path, sizeof path, "%s/bus", runtime);
    return n > 0 && n < static_cast<int>(sizeof path) &&
           listening(path, static_cast<std::size_t>(n), false);
}
} // namespace

QuestionAnswer runQuestionBox(const char* path)
{
    // The box opens where the program itself does, $DISPLAY (which
    // -display sets): natively on a Wayland desktop only when the
    // program's X display is that desktop's own Xwayland, on X11 otherwise
    // (a VNC server, a nested X server, another seat), whatever
    // GDK_BACKEND says.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    static char onWayland[] = "GDK_BACKEND=wayland,x11";
    static char onX11[] = "GDK_BACKEND=x11";
    char* backend =
        wayland != nullptr && *wayland != '\0' && displayIsXwayland() ? onWayland : onX11;
    // Without a session bus the toolkit's accessibility bridge would start
    // one, and an accessibility bus, that outlive the box: there is no
    // accessibility service to reach then anyway.
    // Only the box's environment says so; the program's own is left alone.
    std::vector<char*> environment;
    static char noBridge[] = "NO_AT_BRIDGE=1";
    static char noBus[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";
    const bool noSessionBus = !sessionBusPresent();
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "GDK_BACKEND=", 12) == 0)
            continue;
        if (!noSessionBus || (std::strncmp(*e, "NO_AT_BRIDGE=", 13) != 0 &&
                              std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0))
            environment.push_back(*e);
    }
    environment.push_back(backend);
    if (noSessionBus) {
        environment.push_back(noBridge);
        environment.push_back(noBus);
    }
    environment.push_back(nullptr);
    // A launcher may have left SIGCHLD ignored: the helper's status would
    // then be lost, and Yes read as No.
    std::signal(SIGCHLD, SIG_DFL);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return answerUnavailable;
    if (pid == 0) {
        // The box goes when the program goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(questionExitNo);
        std::signal(SIGPIPE, SIG_DFL);
        char* const argv[] = {const_cast<char*>(questionHelperName), nullptr};
        execve(path, argv, environment.data());
        _exit(127);
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return answerNo;
    }
    if (!WIFEXITED(status))
        return answerNo; // the box crashed or was killed
    switch (WEXITSTATUS(status)) {
    case questionExitYes:
        return answerYes;
    case questionExitUnavailable:
    case 127: // the helper could not be executed
        return answerUnavailable;
    default:
        return answerNo;
    }
}

bool askOnTerminal()
{
    if (!isatty(STDIN_FILENO))
        return false;
    // A prompt, like a shell's, goes where the user sees it even when the
    // output is redirected.
    std::fprintf(stderr, "%s [Y/n] ", questionText);
    std::fflush(stderr);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        return false;
    return isYes(line);
}

bool askFullScreen()
{
    char path[PATH_MAX];
    const QuestionAnswer answer = helperPath(questionHelperName, path, sizeof path)
                                      ? runQuestionBox(path)
                                      : answerUnavailable;
    if (answer == answerUnavailable)
        return askOnTerminal();
    return answer == answerYes;
}
