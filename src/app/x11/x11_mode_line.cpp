#include "app/x11/x11_mode_line.h"

bool readModeLine(Display* display, int screen, int* dotClock, XF86VidModeModeLine* line)
{
    *line = {};
    if (!XF86VidModeGetModeLine(display, screen, dotClock, line))
        return false;
    if (line->privsize > 0)
        XFree(line->c_private);
    line->privsize = 0;
    line->c_private = nullptr;
    return true;
}
