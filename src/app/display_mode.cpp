/*
 * Ends the program for its callers, consulting the shared fullScreen flag first.
 */
#include "app/display_mode.h"

#include <cstdio>
#include <cstdlib>

#include "scene_state/scene_state.h"

void endProgram(int status, const char* farewell)
{
    // Must come before std::exit, which never returns here.
    if (fullScreen)
        restoreDisplayMode();
    if (farewell != nullptr)
        std::fputs(farewell, stdout);
    std::exit(status);
}
