// The start-up question: run full screen or in a window?
#ifndef TARAVELLE_QUESTION_H
#define TARAVELLE_QUESTION_H

inline constexpr char questionText[] = "Click Yes to go to full screen (Recommended)";
inline constexpr char questionCaption[] = "Start FullScreen?";

// Exit statuses of the question box helper, the answer's only way back.
inline constexpr int questionExitYes = 0;
inline constexpr int questionExitNo = 1;
inline constexpr int questionExitUnavailable = 2; // no dialog could be shown

// File name of the helper, looked up beside the running program.
inline constexpr char questionHelperName[] = "taravelle-question";

// Shows the question and blocks until it is answered; true only for Yes.
bool askFullScreen();

// The dialog helper and the terminal fall-back, where there is no system
// message box.
enum QuestionAnswer { answerYes, answerNo, answerUnavailable };

// Runs the dialog helper at `path` and waits for it. A missing helper, or
// one that cannot open the display, is unavailable; any other failure of
// the helper (a crash, a kill) counts as No.
QuestionAnswer runQuestionBox(const char* path);

// Fallback when no dialog can be shown: asks on the terminal when standard
// input is one, otherwise answers No without asking.
bool askOnTerminal();

#endif
