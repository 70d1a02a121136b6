#include "app/x11/x11_focus.h"

namespace {
bool refused = false;

int noteRefusal(Display*, XErrorEvent*)
{
    refused = true; // the window is gone, or no longer viewable
    return 0;
}
} // namespace

void giveFocusTo(Display* display, Window window, int revertTo)
{
    XSync(display, False);
    const auto before = XSetErrorHandler(noteRefusal);
    refused = false;
    XSetInputFocus(display, window, revertTo, CurrentTime);
    XSync(display, False);
    if (refused)
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(before);
}
