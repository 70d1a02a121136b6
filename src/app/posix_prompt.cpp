// The start-up question on the terminal: the prompt on standard error, the
// answer from standard input.
#include "app/prompt.h"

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
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        return false;
    return isYes(line);
}
