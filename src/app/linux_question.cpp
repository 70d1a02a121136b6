// The start-up question on Linux: a GTK dialog in a helper process beside
// the program, or the terminal when no dialog can be shown.
#include "app/linux_question.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/linux_helpers.h"
#include "app/options.h"
#include "app/question.h"

bool isYes(const char* line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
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
// Whether a session bus is there to talk to: named in the environment, or
// at its usual place in the user's runtime folder.
bool sessionBusPresent()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return false;
    char path[PATH_MAX];
    struct stat info;
    return std::snprintf(path, sizeof path, "%s/bus", runtime) < static_cast<int>(sizeof path) &&
           stat(path, &info) == 0 && S_ISSOCK(info.st_mode);
}
} // namespace

QuestionAnswer runQuestionBox(const char* path)
{
    // The box opens where the program itself does, -display included.
    // GTK would take a Wayland desktop's own display over it: keep it on X11.
    if (displayName != nullptr) {
        setenv("DISPLAY", displayName, 1);
        setenv("GDK_BACKEND", "x11", 1);
    }
    // Without a session bus the toolkit's accessibility bridge would start
    // one, and an accessibility bus, that outlive the box: there is no
    // accessibility service to reach then anyway.
    // Only the box's environment says so; the program's own is left alone.
    std::vector<char*> environment;
    static char noBridge[] = "NO_AT_BRIDGE=1";
    static char noBus[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";
    const bool noSessionBus = !sessionBusPresent();
    for (char** e = environ; *e != nullptr; ++e) {
        if (!noSessionBus || (std::strncmp(*e, "NO_AT_BRIDGE=", 13) != 0 &&
                              std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0))
            environment.push_back(*e);
    }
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
    std::fprintf(stderr, "%s [y/N] ", questionText);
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
