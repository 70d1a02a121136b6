// The start-up question on the terminal: the prompt on standard error, the
// answer from standard input.
#include "app/prompt.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <unistd.h>

#include "app/question.h"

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

bool askOnTerminal()
{
    if (!isatty(STDIN_FILENO))
        return false;
    // A prompt, like a shell's, goes where the user sees it even when the
    // output is redirected.
    std::fprintf(stderr, "%s [Y/n] ", questionText);
    std::fflush(stderr);
    // The whole line is taken from the terminal, however long (a paste),
    // a byte at a time so that nothing after it is: what stays there is
    // read by the shell once the program ends. Only its start is judged;
    // a NUL anywhere makes the line no answer.
    char start[64];
    std::size_t kept = 0;
    bool any = false, nul = false;
    for (;;) {
        char c;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the end of input, or a hang-up
        any = true;
        nul = nul || c == '\0';
        if (kept + 1 < sizeof start)
            start[kept++] = c;
        if (c == '\n')
            break;
    }
    start[kept] = '\0';
    return any && !nul && isYes(start);
}
