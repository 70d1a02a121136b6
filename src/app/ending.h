// Ending while the display's mode is switched: an interrupt, termination or
// hang-up signal (a console event on Windows) first puts the mode back.
// One file per platform.
#ifndef TARAVELLE_ENDING_H
#define TARAVELLE_ENDING_H

// From now on, those signals or events restore the display mode when the
// program is full screen, then end the program as they would have. Signals
// ignored when the program started stay ignored.
void restoreModeBeforeEnding();

#endif
