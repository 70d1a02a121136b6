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
#include <sys/wait.h>
#include <unistd.h>

#include "app/options.h"
#include "app/question.h"

namespace {
// The helper's full path: beside the program (as in the build folder), or
// in its own folder relative to the program's (as installed), wherever the
// whole tree was put. False when neither is there.
bool helperPath(char* path, std::size_t size)
{
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return false;
    const char* const places[] = {"/", "/" TARAVELLE_HELPER_RELATIVE_DIR "/"};
    for (const char* place : places) {
        const std::size_t used = static_cast<std::size_t>(slash - path);
        if (used + std::strlen(place) + sizeof questionHelperName > size)
            return false;
        std::strcpy(slash, place);
        std::strcat(slash, questionHelperName);
        if (access(path, X_OK) == 0)
            return true;
    }
    return false;
}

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

// The helper's environment: the program's own, but where no session bus
// runs the toolkit's accessibility bridge is kept off, since it would
// start a bus and its daemons that outlive the box and the program.
std::vector<char*> helperEnvironment()
{
    static char noBridge[] = "NO_AT_BRIDGE=1";
    std::vector<char*> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.push_back(*entry);
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        env.push_back(noBridge);
    env.push_back(nullptr);
    return env;
}
} // namespace

QuestionAnswer runQuestionBox(const char* path)
{
    // The box opens where the program itself does, -display included.
    if (displayName != nullptr)
        setenv("DISPLAY", displayName, 1);
    // A launcher may have left SIGCHLD ignored: the helper's status would
    // then be lost, and Yes read as No.
    std::signal(SIGCHLD, SIG_DFL);
    std::vector<char*> env = helperEnvironment(); // built here: no allocation after fork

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
        execve(path, argv, env.data());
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
    const QuestionAnswer answer =
        helperPath(path, sizeof path) ? runQuestionBox(path) : answerUnavailable;
    if (answer == answerUnavailable)
        return askOnTerminal();
    return answer == answerYes;
}
