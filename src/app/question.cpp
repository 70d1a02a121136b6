/*
 * Asks whether to run full screen and reduces every way of asking to one true or false. On Windows
 * a system message box answers directly. Elsewhere askFullScreen finds a helper program in the
 * running executable's own folder, runs it and reads the answer from its exit status. The terminal
 * is asked only when that gives answerUnavailable, so a No from the box is final.
 */
#include "app/question.h"

#ifdef _WIN32

#include <windows.h>

bool askFullScreen()
{
    return MessageBoxA(nullptr, questionText, questionCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

#else

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// The helper's full path, beside /proc/self/exe; false if it cannot be told.
bool helperPath(char* path, std::size_t size)
{
    // readlink adds no terminating zero: one byte is held back for the one stored below.
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return false;
    slash[1] = '\0';
    const std::size_t used = static_cast<std::size_t>(slash + 1 - path);
    // The sizeof counts the name's terminating zero, so the copy below ends the path too.
    if (used + sizeof questionHelperName > size)
        return false;
    std::memcpy(slash + 1, questionHelperName, sizeof questionHelperName);
    return true;
}

bool isYes(const char* line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    if (*line != 'y' && *line != 'Y')
        return false;
    ++line;
    // Taken only as a pair: "yes" leaves just the line's end and passes, "ye" stops at the 'e' and
    // is No.
    if ((line[0] == 'e' || line[0] == 'E') && (line[1] == 's' || line[1] == 'S'))
        line += 2;
    while (*line == ' ' || *line == '\t' || *line == '\r')
        ++line;
    return *line == '\n' || *line == '\0';
}
} // namespace

QuestionAnswer runQuestionBox(const char* path)
{
    char* const argv[] = {const_cast<char*>(questionHelperName), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0)
        return answerUnavailable;

    int status = 0;
    // A signal may interrupt the wait while the helper still runs, so EINTR waits again.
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
    std::printf("%s [y/N] ", questionText);
    std::fflush(stdout);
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

#endif
