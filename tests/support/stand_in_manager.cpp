// A compositing window manager of the tests' own, on $DISPLAY: it owns
// _NET_WM_CM_S0 and maps every window where it asks, but for one that asks
// for full screen as it maps (_NET_WM_STATE_FULLSCREEN): that one it shows
// elsewhere, holds there against the client's requests, and fills (puts at
// its own corner and size) as HOW says:
//   stand_in_manager lower|shorter|onWord|atWaitsEnd|afterCrtcChange
// lower: 24 pixels below its corner (under a title bar), never filled;
// shorter: at its corner, 24 pixels shorter, never filled; onWord: lower,
// filled once the root has a _STAND_IN_FILL property; atWaitsEnd: lower,
// filled once the server has been held the program's grab wait from the
// map on (the client's looks meanwhile wait, and the first one answered
// sees it filled, past the client's deadline); afterCrtcChange: lower,
// filled at the first CRTC change after the map. Ends on SIGTERM.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "app/x11/x11_grab_wait.h"

namespace {
const int titleBar = 24; // pixels

enum class How { lower, shorter, onWord, atWaitsEnd, afterCrtcChange };

// A full-screen window held: where it asked to be, and whether it is there.
struct Held {
    int x, y, width, height;
    bool filled;
};

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // a window gone before the request reached it
}

bool asksFullScreen(Display* display, Window window)
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool asks = false;
    if (XGetWindowProperty(display, window, state, 0, 32, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            asks = asks || atoms[i] == fullScreen;
    }
    if (data != nullptr)
        XFree(data);
    return asks;
}

// Where the window manager shows a held window now.
void place(Display* display, Window window, const Held& held, How how)
{
    int y = held.y, height = held.height;
    if (!held.filled && how == How::shorter)
        height -= titleBar;
    else if (!held.filled)
        y += titleBar;
    XMoveResizeWindow(display, window, held.x, y, static_cast<unsigned>(held.width),
                      static_cast<unsigned>(height));
}

// Tells a held window where it stays (ICCCM 4.1.5), as its request is not
// granted.
void tellPlace(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return;
    XEvent event = {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = attributes.x;
    event.xconfigure.y = attributes.y;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    XSendEvent(display, window, False, StructureNotifyMask, &event);
}

void fillAll(Display* display, std::map<Window, Held>* held, How how)
{
    for (auto& [window, h] : *held) {
        h.filled = true;
        place(display, window, h, how);
    }
}
} // namespace

int main(int argc, char** argv)
{
    How how = How::lower;
    const char* const names[] = {"lower", "shorter", "onWord", "atWaitsEnd", "afterCrtcChange"};
    int named = -1;
    for (int i = 0; argc == 2 && i < 5; ++i) {
        if (std::strcmp(argv[1], names[i]) == 0)
            named = i;
    }
    if (named < 0) {
        std::fprintf(stderr, "usage: %s lower|shorter|onWord|atWaitsEnd|afterCrtcChange\n",
                     argv[0]);
        return 2;
    }
    how = static_cast<How>(named);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom word = XInternAtom(display, "_STAND_IN_FILL", False);
    int randrEvents = 0, randrErrors = 0;
    if (!XRRQueryExtension(display, &randrEvents, &randrErrors)) {
        std::fprintf(stderr, "%s: no RandR\n", argv[0]);
        return 1;
    }
    XRRSelectInput(display, root, RRCrtcChangeNotifyMask);
    XSelectInput(display, root,
                 SubstructureRedirectMask | SubstructureNotifyMask | PropertyChangeMask);
    XSync(display, False); // a BadAccess here: another window manager
    XSetErrorHandler(ignoreErrors);
    // Owned last: an owner says the manager is ready.
    const Window own = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    char cm[32];
    std::snprintf(cm, sizeof cm, "_NET_WM_CM_S%d", DefaultScreen(display));
    XSetSelectionOwner(display, XInternAtom(display, cm, False), own, CurrentTime);
    XSync(display, False);

    std::map<Window, Held> held; // the full-screen windows, until they go
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            XWindowAttributes attributes;
            if (held.count(window) == 0 && asksFullScreen(display, window) &&
                XGetWindowAttributes(display, window, &attributes) != 0) {
                held[window] = {attributes.x, attributes.y, attributes.width, attributes.height,
                                false};
                place(display, window, held[window], how);
            }
            XMapWindow(display, window);
            if (how == How::atWaitsEnd && held.count(window) != 0 && !held[window].filled) {
                // The map came after the client's wait began: held this
                // long, the server is let go past its deadline.
                XGrabServer(display);
                XSync(display, False);
                const timespec wait = {grabWaitMs / 1000, (grabWaitMs % 1000) * 1000000L};
                nanosleep(&wait, nullptr);
                held[window].filled = true;
                place(display, window, held[window], how);
                XUngrabServer(display);
            }
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            if (held.count(request.window) != 0) {
                tellPlace(display, request.window);
                continue;
            }
            XWindowChanges changes = {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask),
                             &changes);
        } else if (event.type == DestroyNotify) {
            held.erase(event.xdestroywindow.window);
        } else if (event.type == PropertyNotify && event.xproperty.window == root &&
                   event.xproperty.atom == word && event.xproperty.state == PropertyNewValue &&
                   how == How::onWord) {
            fillAll(display, &held, how);
        } else if (event.type == randrEvents + RRNotify && how == How::afterCrtcChange) {
            // The CRTC switched before the window mapped: a change after
            // is the monitor's mode put back.
            const auto* notify = reinterpret_cast<const XRRNotifyEvent*>(&event);
            if (notify->subtype == RRNotify_CrtcChange)
                fillAll(display, &held, how);
        }
        XFlush(display);
    }
}
