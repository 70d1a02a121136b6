#include "app/x11/x11_errors.h"

namespace {
// The errors' state, all of it in one value, read only within one
// firstXErrorOf.
struct Noted {
    int firstError = Success;
};
Noted noted;

int noteError(Display* /*display*/, XErrorEvent* error)
{
    if (noted.firstError == Success)
        noted.firstError = error->error_code;
    return 0;
}
} // namespace

XErrorHandler startNotingXErrors(Display* display)
{
    XSync(display, False);
    const XErrorHandler before = XSetErrorHandler(noteError);
    noted = Noted{};
    return before;
}

int stopNotingXErrors(Display* display, XErrorHandler before)
{
    XSync(display, False);
    XSetErrorHandler(before);
    return noted.firstError;
}
