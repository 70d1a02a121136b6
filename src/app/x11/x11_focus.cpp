#include "app/x11/x11_focus.h"

namespace {
// The focus's state, all of it in one value, read only within one
// giveFocusTo.
struct Focus {
    bool refused = false;
};
Focus focus;

int noteRefusal(Display*, XErrorEvent*)
{
    focus.refused = true; // the window is gone, or no longer viewable
    return 0;
}
} // namespace

void giveFocusTo(Display* display, Window window, int revertTo)
{
    XSync(display, False);
    const auto before = XSetErrorHandler(noteRefusal);
    focus.refused = false;
    XSetInputFocus(display, window, revertTo, CurrentTime);
    XSync(display, False);
    if (focus.refused)
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(before);
}
