// Starting and stopping the display-mode guard (taravelle-guard), a process
// of its own that outlives the program just long enough to put the mode back.
#include "app/x11/linux_mode_guard.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/x11/linux_helpers.h"
#include "helper_protocol/helper_protocol.h"

namespace {
int guardLink = -1; // our end of the socket; the guard acts when it closes

// In the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void becomeGuard(const char* path, char* const* argv, int link)
{
    // A session of its own: Ctrl+C and a terminal hang-up reach the program,
    // never the guard first. The second fork leaves the program no child to
    // reap.
    setsid();
    if (fork() != 0)
        _exit(0);
    if (link == guardLinkDescriptor)
        fcntl(link, F_SETFD, 0);
    else if (dup2(link, guardLinkDescriptor) < 0)
        _exit(127);
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO); // never holds the program's output open
    }
    execv(path, argv);
    _exit(127);
}
} // namespace

GuardClaim startModeGuard(int width, int height)
{
    char path[PATH_MAX];
    if (!helperPath(modeGuardName, path, sizeof path))
        return GuardClaim::unguarded; // no guard to start
    // "" leaves the guard, which inherits our environment, to $DISPLAY.
    char display[] = "";
    char w[16], h[16];
    std::snprintf(w, sizeof w, "%d", width);
    std::snprintf(h, sizeof h, "%d", height);
    char* const argv[] = {const_cast<char*>(modeGuardName), display, w, h, nullptr};

    int link[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) < 0)
        return GuardClaim::unguarded;
    const pid_t pid = fork();
    if (pid == 0)
        becomeGuard(path, argv, link[1]);
    close(link[1]);
    if (pid < 0) {
        close(link[0]);
        return GuardClaim::unguarded;
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }

    char reply = 0;
    ssize_t n;
    while ((n = read(link[0], &reply, 1)) < 0 && errno == EINTR) {
    }
    if (n != 1 || reply != guardReady) {
        close(link[0]);
        return n == 1 && reply == guardBusy ? GuardClaim::busy : GuardClaim::unguarded;
    }
    guardLink = link[0];
    return GuardClaim::held;
}

namespace {
void tellModeGuard(const char* message, std::size_t size)
{
    if (guardLink < 0)
        return;
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = send(guardLink, message + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the guard is gone: it gives nothing back anyway
        sent += static_cast<std::size_t>(n);
    }
}
} // namespace

void tellModeGuardTheFocus(std::uint32_t window, int revertTo)
{
    char message[guardFocusSize] = {guardFocus};
    std::memcpy(message + 1, &window, sizeof window);
    message[5] = static_cast<char>(revertTo);
    tellModeGuard(message, sizeof message);
}

void tellModeGuardTheCrtc(std::uint32_t crtc, std::uint32_t mode)
{
    char message[guardCrtcSize] = {guardCrtc};
    std::memcpy(message + 1, &crtc, sizeof crtc);
    std::memcpy(message + 5, &mode, sizeof mode);
    tellModeGuard(message, sizeof message);
}

bool modeGuardEnded()
{
    if (guardLink < 0)
        return false;
    // The guard writes nothing after its answer: anything to read is its end.
    pollfd link = {guardLink, POLLIN, 0};
    if (poll(&link, 1, 0) <= 0 || link.revents == 0)
        return false;
    releaseModeGuard();
    return true;
}

void releaseModeGuard()
{
    if (guardLink >= 0)
        close(guardLink);
    guardLink = -1;
}
