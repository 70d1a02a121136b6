// X11: requests whose errors the caller expects and reads itself, rather
// than Xlib's default handler, which reports them and ends the process.
#ifndef TARAVELLE_X11_ERRORS_H
#define TARAVELLE_X11_ERRORS_H

#include <X11/Xlib.h>

// The halves of firstXErrorOf, for it alone. The first answers the requests
// sent so far under the handler there was, then notes errors instead; the
// second answers the requests sent meanwhile, puts `before` back and gives
// the first error's code, Success when none came.
XErrorHandler startNotingXErrors(Display* display);
int stopNotingXErrors(Display* display, XErrorHandler before);

// Runs `call`, whose requests on `display` may meet an X error, with the
// errors noted instead of reported: the code of the first one (BadWindow,
// ...), Success when none came. The handler there was is back afterwards.
template <typename Call> int firstXErrorOf(Display* display, Call call)
{
    const XErrorHandler before = startNotingXErrors(display);
    call();
    return stopNotingXErrors(display, before);
}

// Whether `call`'s requests on `display` met no X error, as firstXErrorOf.
template <typename Call> bool withoutXError(Display* display, Call call)
{
    return firstXErrorOf(display, call) == Success;
}

#endif
