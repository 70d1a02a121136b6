#include "app/x11/x11_full_screen_claim.h"

#include <cstdio>

#include <X11/Xatom.h>

namespace {
// A server time for the selection request, from a property change on our
// own window, as the ICCCM asks instead of CurrentTime.
Time serverTime(Display* display, Window window)
{
    XSelectInput(display, window, PropertyChangeMask);
    const Atom name = XInternAtom(display, "_TARAVELLE_GUARD", False);
    XChangeProperty(display, window, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

Atom claimName(Display* display, int screen)
{
    char name[48];
    std::snprintf(name, sizeof name, "_TARAVELLE_FULL_SCREEN_S%d", screen);
    return XInternAtom(display, name, False);
}
} // namespace

// As window managers claim WM_Sn, so a copy that ended leaves no claim
// behind.
bool claimFullScreen(Display* display, int screen)
{
    const Atom selection = claimName(display, screen);
    // Never mapped: it only owns the selection.
    const Window owner = XCreateWindow(display, RootWindow(display, screen), -1, -1, 1, 1, 0, 0,
                                       InputOnly, CopyFromParent, 0, nullptr);
    const Time time = serverTime(display, owner);
    XGrabServer(display); // no other copy between the look and the claim
    const bool free = XGetSelectionOwner(display, selection) == None;
    if (free)
        XSetSelectionOwner(display, selection, owner, time);
    XUngrabServer(display);
    return free && XGetSelectionOwner(display, selection) == owner;
}

bool fullScreenClaimed(Display* display, int screen)
{
    return XGetSelectionOwner(display, claimName(display, screen)) != None;
}
