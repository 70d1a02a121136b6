// The start-up question on the terminal, where no dialog can be shown.
#ifndef TARAVELLE_PROMPT_H
#define TARAVELLE_PROMPT_H

// Asks on the terminal when standard input is one, otherwise answers No
// without asking. A line with a NUL byte in it is No, as other junk.
bool askOnTerminal();

// Whether a line typed at the terminal prompt means Yes: Enter alone (Yes
// is the default, as in the box), or "y" or "yes" in any case, with blanks
// around it; anything else, the end of input included, is No.
bool isYes(const char* line);

#endif
