// The start-up question: run full screen or in a window?
#ifndef TARAVELLE_QUESTION_H
#define TARAVELLE_QUESTION_H

#include "helper_protocol/helper_protocol.h" // questionText, questionCaption

// Shows the question and blocks until it is answered; true only for Yes.
bool askFullScreen();

#endif
