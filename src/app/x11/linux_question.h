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

#endif
