// The start-up question on Linux: a GTK dialog in a helper process beside
// the program, or the terminal prompt (posix_prompt.cpp) when no dialog can
// be shown.
#include "app/x11/linux_question.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/prompt.h"
#include "app/question.h"
#include "app/x11/linux_helpers.h"
#include "app/x11/x11_xwayland.h"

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
    // Only the box's environment says so; the program's own is left alone.
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "GDK_BACKEND=", 12) != 0)
            environment.push_back(*e);
    }
    environment.push_back(backend);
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
