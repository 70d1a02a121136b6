// Windows: the toolkit reports a failed switch itself, and the system puts
// back a full-screen display mode when the process ends, however it ends.
#include "app/platform.h"

void prepareProcess() {}

bool displaySwitchedTo(int /*width*/, int /*height*/)
{
    return true;
}

void leaveGameModeOnSignals() {}
