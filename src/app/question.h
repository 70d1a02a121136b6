// The start-up question: run full screen or in a window?
#ifndef TARAVELLE_QUESTION_H
#define TARAVELLE_QUESTION_H

inline constexpr char questionText[] = "Click Yes to go to full screen (Recommended)";
inline constexpr char questionCaption[] = "Start FullScreen?";

// Shows the question and blocks until it is answered; true only for Yes.
bool askFullScreen();

#endif
