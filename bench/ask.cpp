// Asks the start-up question as the demo does, through the program's own
// code, and exits: 0 for Yes, 1 for No. The bench runs it on a baseline's
// server first, so that server sees the very box the demo's sees.
#include "app/question.h"

int main()
{
    return askFullScreen() ? 0 : 1;
}
