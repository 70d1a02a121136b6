#include "app/x11/x11_focus.h"

#include "app/x11/x11_errors.h"

void giveFocusTo(Display* display, Window window, int revertTo)
{
    // The window is gone, or no longer viewable.
    if (!withoutXError(display, [&] { XSetInputFocus(display, window, revertTo, CurrentTime); }))
        withoutXError(display, [&] {
            XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        });
}
