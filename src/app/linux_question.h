// The question on Linux, where there is no system message box: a GTK
// dialog in a helper process, or the terminal when no dialog can be shown.
#ifndef TARAVELLE_LINUX_QUESTION_H
#define TARAVELLE_LINUX_QUESTION_H

#include "helper_protocol/helper_protocol.h"

enum QuestionAnswer { answerYes, answerNo, answerUnavailable };

// Runs the dialog helper at `path` and waits for it. A missing helper, or
// one that cannot open the display, is unavailable; any other failure of
// the helper (a crash, a kill) counts as No.
QuestionAnswer runQuestionBox(const char* path);

// Fallback when no dialog can be shown: asks on the terminal when standard
// input is one, otherwise answers No without asking.
bool askOnTerminal();

// Whether a line typed at the terminal prompt means Yes: Enter alone (Yes
// is the default, as in the box), or "y" or "yes" in any case, with blanks
// around it; anything else, the end of input included, is No.
bool isYes(const char* line);

#endif
