/*
 * Reads a screen's current mode line and switches among the modes XF86VidMode lists, releasing
 * here what the extension allocates.
 */
#include "app/x11/x11_mode_line.h"

bool readModeLine(Display* display, int screen, int* dotClock, XF86VidModeModeLine* line)
{
    *line = {};
    if (!XF86VidModeGetModeLine(display, screen, dotClock, line))
        return false;
    // The private block is freed and its fields cleared, so a copy of the line never carries a
    // dangling pointer.
    if (line->privsize > 0)
        XFree(line->c_private);
    line->privsize = 0;
    line->c_private = nullptr;
    return true;
}

bool switchToListedMode(Display* display, int screen,
                        const std::function<bool(const XF86VidModeModeInfo&)>& wanted,
                        XF86VidModeModeInfo* before)
{
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!XF86VidModeGetAllModeLines(display, screen, &count, &modes))
        return false;
    bool switched = false;
    // A refused switch leaves `switched` false, so the search goes on.
    for (int i = 0; i < count && !switched; ++i)
        switched = wanted(*modes[i]) && XF86VidModeSwitchToMode(display, screen, modes[i]);
    // Copied before XFree releases the list.
    if (switched && before != nullptr)
        *before = *modes[0];
    XFree(modes);
    return switched;
}
