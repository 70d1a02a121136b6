#include "x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "process.h"

namespace {
// Windows come and go while tests look at them; a request on one that has
// just gone is not a failure of the test.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

void reportToStderr(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
}

// The watch over silent servers (onSilentServer in x11.h). Each server has
// one probe connection, used only by the watch's thread; the tests' own
// connections are listed with the server they go to.
struct Watched {
    std::string display;
    int socket = -1;        // a descriptor of the connection's own, for the cut
    std::string cutBecause; // empty while the connection is whole
};
struct Probe {
    xcb_connection_t* connection = nullptr;
    // Counts the watched connections to this server; the probe is retired when it falls to zero.
    int users = 0;
};
struct Lists {
    std::map<Display*, Watched> watched;
    std::map<std::string, Probe> probes;
    // unwatch() only moves probes here, because the watch's thread may be waiting on one without
    // holding the lock; that thread disconnects them at its next round.
    std::vector<xcb_connection_t*> retired; // probes no connection needs now
};
// Never destroyed: the watch's thread runs on while the process exits.
// (std::mutex is constant-initialised and its destructor does nothing.)
Lists& lists()
{
    static Lists* l = new Lists;
    return *l;
}
std::mutex watchMutex;
std::chrono::milliseconds silenceLimit = std::chrono::seconds(20);
SilentServerReport silenceReport = reportToStderr;
XIOErrorHandler xlibIoErrorHandler = nullptr;
const auto probeEvery = std::chrono::milliseconds(500);

// True when the server answered a round trip on `c` within `limit`.
bool answers(xcb_connection_t* c, std::chrono::milliseconds limit)
{
    // This request changes nothing and needs a reply, which makes it a plain round trip. Without
    // the flush it could stay in xcb's buffer and the server would seem silent.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // An error counts as an answer too: the server is alive if it sends either.
        if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
            std::free(reply);
            std::free(error);
            return true;
        }
        if (xcb_connection_has_error(c))
            return true; // gone, not silent: its users find out themselves
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Tells xcb to drop the reply if it still comes, since nobody will collect it.
            xcb_discard_reply(c, cookie.sequence);
            return false;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        // Waking up does not mean the reply is there, so the loop looks again with the time that
        // remains: with a limit of 20000 ms, a wake-up after 300 ms leaves 19700.
        poll(&p, 1, static_cast<int>(left.count()));
    }
}

void cutConnectionsTo(const std::string& display, std::chrono::milliseconds limit)
{
    const std::string why = "X server " + display + " gave no answer for " +
                            std::to_string(limit.count()) +
                            " ms (grabbed by another client, or hung): its test "
                            "connections are cut";
    std::lock_guard<std::mutex> lock(watchMutex);
    for (auto& [dpy, w] : lists().watched) {
        if (w.display == display && w.cutBecause.empty()) {
            // The reason is set before the cut and under the lock that ioError() takes, so a call
            // woken by the cut finds it. A connection already cut keeps its first reason.
            w.cutBecause = why;
            // shutdown() acts on the socket behind every duplicate of the descriptor, so Xlib's
            // own is cut as well; closing this duplicate would not do that.
            shutdown(w.socket, SHUT_RDWR);
        }
    }
}

[[noreturn]] void watchServers()
{
    for (;;) {
        std::this_thread::sleep_for(probeEvery);
        // A copy of the probes, so that the lock is not held while answers() waits. Otherwise
        // opening or closing a connection would block for as long as a server stays silent.
        std::map<std::string, xcb_connection_t*> now;
        std::chrono::milliseconds limit;
        {
            std::lock_guard<std::mutex> lock(watchMutex);
            limit = silenceLimit;
            for (xcb_connection_t* c : lists().retired)
                xcb_disconnect(c);
            lists().retired.clear();
            for (const auto& [display, probe] : lists().probes)
                now[display] = probe.connection;
        }
        // Probes are only ever disconnected above, on this thread.
        for (const auto& [display, c] : now) {
            if (!answers(c, limit))
                cutConnectionsTo(display, limit);
        }
    }
}

// Xlib's handler for a broken connection ends the process; a connection the
// watch cut instead returns to the call that was waiting on it.
int ioError(Display* dpy)
{
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        const auto it = lists().watched.find(dpy);
        // After this return Xlib calls the connection's exit handler, which is
        // cutConnectionReturns().
        if (it != lists().watched.end() && !it->second.cutBecause.empty())
            return 0;
    }
    return xlibIoErrorHandler(dpy);
}

void cutConnectionReturns(Display* dpy, void*)
{
    std::string why;
    {
        std::lock_guard<std::mutex> lock(watchMutex);
        const auto it = lists().watched.find(dpy);
        if (it == lists().watched.end() || it->second.cutBecause.empty())
            std::exit(1); // as Xlib itself
        why = it->second.cutBecause;
    }
    // Called with the lock released, so the report function may itself call onSilentServer() or
    // setServerSilenceLimit(), which take it.
    silenceReport(why);
}

void watch(Display* dpy, const std::string& display)
{
    std::lock_guard<std::mutex> lock(watchMutex);
    // Runs once, at the first connection. Xlib's own handler is saved here because ioError()
    // passes on to it the breaks that the watch did not cause.
    static const bool started = [] {
        xlibIoErrorHandler = XSetIOErrorHandler(ioError);
        std::thread(watchServers).detach();
        return true;
    }();
    (void)started;
    Probe& probe = lists().probes[display];
    if (probe.connection == nullptr) {
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        // xcb_connect() returns an object even on failure, and that has to be disconnected too.
        // Erasing the entry lets a later connection try afresh.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            lists().probes.erase(display);
            throw std::runtime_error("cannot open display " + display + " for its watch");
        }
        probe.connection = c;
    }
    ++probe.users;
    // The duplicate stays open until unwatch(), even after Xlib has closed its own descriptor, so
    // a late cut cannot hit an unrelated file that was given the same number. Close-on-exec keeps
    // it out of started programs.
    lists().watched[dpy] = Watched{display, fcntl(ConnectionNumber(dpy), F_DUPFD_CLOEXEC, 0), ""};
    XSetIOErrorExitHandler(dpy, cutConnectionReturns, nullptr);
}

void unwatch(Display* dpy)
{
    std::lock_guard<std::mutex> lock(watchMutex);
    const auto it = lists().watched.find(dpy);
    if (it == lists().watched.end())
        return;
    const auto probe = lists().probes.find(it->second.display);
    if (--probe->second.users == 0) {
        // The next server on that display may be another one.
        lists().retired.push_back(probe->second.connection);
        lists().probes.erase(probe);
    }
    ::close(it->second.socket);
    lists().watched.erase(it);
}
} // namespace

SilentServerReport onSilentServer(SilentServerReport report)
{
    std::lock_guard<std::mutex> lock(watchMutex);
    // The previous function is returned so that a caller can put it back.
    return std::exchange(silenceReport, report);
}

std::chrono::milliseconds setServerSilenceLimit(std::chrono::milliseconds limit)
{
    std::lock_guard<std::mutex> lock(watchMutex);
    // The watch reads the limit once a round, so a wait already under way keeps the old one.
    return std::exchange(silenceLimit, limit);
}

XConnection::XConnection(const std::string& display)
{
    // Xlib has one error handler for the whole process, so this covers other connections too.
    XSetErrorHandler(ignoreXErrors);
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ == nullptr)
        throw std::runtime_error("cannot open display " + display);
    // The destructor does not run when a constructor throws, so the display must be closed here.
    try {
        watch(dpy_, display);
    } catch (...) {
        XCloseDisplay(dpy_);
        throw;
    }
}

XConnection::~XConnection()
{
    close();
}

void XConnection::close()
{
    if (dpy_ != nullptr) {
        // Closing waits on the server too: the watch stays until it is done.
        XCloseDisplay(dpy_);
        unwatch(dpy_);
    }
    // Makes a second close() do nothing, as when the destructor follows an explicit call.
    dpy_ = nullptr;
}

namespace {
std::string windowName(Display* dpy, Window w)
{
    std::string name;
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The UTF-8 name comes first; the older WM_NAME is read only if that is missing or empty.
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!name.empty())
            return name;
    }
    char* wmName = nullptr;
    if (XFetchName(dpy, w, &wmName) && wmName != nullptr) {
        name = wmName;
        XFree(wmName);
    }
    return name;
}
} // namespace

std::vector<Window> XConnection::children(Window w)
{
    std::vector<Window> out;
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(dpy_, w, &root, &parent, &children, &count))
        out.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return out;
}

bool XConnection::viewable(Window w)
{
    XWindowAttributes attrs;
    // IsViewable requires every ancestor to be mapped as well, so a mapped window inside an
    // unmapped frame does not count.
    return XGetWindowAttributes(dpy_, w, &attrs) && attrs.map_state == IsViewable;
}

namespace {
// Depth first: a window manager puts each client window inside a frame of
// its own, and Wine a GL child inside each of its windows. A named window
// holding one of the same name is a frame that carries its client's title
// (mutter 44 and later): the client's window is the one found.
void collectNamed(XConnection& x, Window w, const std::string& title, std::vector<Window>* found)
{
    for (Window child : x.children(w)) {
        // If the search below child added a match, found has grown and child itself is passed
        // over. With a frame and its client both titled "T", the client takes the size from 0 to 1
        // and the frame is left out.
        const size_t before = found->size();
        collectNamed(x, child, title, found);
        if (found->size() == before && windowName(x.get(), child) == title)
            found->push_back(child);
    }
}
} // namespace

std::vector<Window> XConnection::windowsNamed(const std::string& title)
{
    std::vector<Window> found;
    collectNamed(*this, DefaultRootWindow(dpy_), title, &found);
    return found;
}

Window XConnection::frameOf(Window w)
{
    const Window rootWindow = DefaultRootWindow(dpy_);
    // Climbs until the parent is the root. A window that was never reparented is its own frame,
    // and if a query fails the last window reached is returned.
    while (true) {
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &count))
            return w;
        if (children != nullptr)
            XFree(children);
        if (parent == rootWindow || parent == 0)
            return w;
        w = parent;
    }
}

Window XConnection::windowSized(int width, int height)
{
    // Looks only at the root's direct children, so under a reparenting manager it is the frame's
    // size that is compared. Borders are not part of width and height.
    for (Window w : children(DefaultRootWindow(dpy_))) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(dpy_, w, &attrs) && attrs.map_state == IsViewable &&
            attrs.width == width && attrs.height == height)
            return w;
    }
    return 0;
}

bool XConnection::mappedWindowNamed(const std::string& title)
{
    for (Window w : windowsNamed(title)) {
        if (viewable(w))
            return true;
    }
    return false;
}

Window XConnection::waitForWindow(const std::string& title, std::chrono::milliseconds limit)
{
    Window found = 0;
    waitUntil(limit, [&] {
        for (Window w : windowsNamed(title)) {
            if (viewable(w)) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool XConnection::focus(Window w)
{
    // The server queues the client's FocusIn before any key typed after
    // this returns, so the client sees them in that order.
    return waitUntil(std::chrono::seconds(10), [&] {
        // Asked again at each poll: the server refuses the focus to a window that is not viewable
        // yet, and ignoreXErrors() swallows that error.
        XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
        XSync(dpy_, False);
        Window focused;
        int revert;
        XGetInputFocus(dpy_, &focused, &revert);
        return focused == w;
    });
}

void XConnection::movePointer(int x, int y)
{
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XSync(dpy_, False);
}

void XConnection::movePointer(int x, int y, int screen)
{
    if (screen == DefaultScreen(dpy_)) {
        movePointer(x, y);
        return;
    }
    // Xorg 21.1 leaves XTEST's motion onto another screen at the edge of
    // the first once RandR has resized that one: warped there instead.
    XWarpPointer(dpy_, None, RootWindow(dpy_, screen), 0, 0, 0, 0, x, y);
    XSync(dpy_, False);
}

void XConnection::click(int x, int y)
{
    // The pointer has to move first, because a button event carries no position and lands where
    // the pointer is.
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

void XConnection::key(const std::string& keys)
{
    // A space separates combinations typed one after the other: "ctrl+a Return" types ctrl+a, then
    // calls key() again with "Return".
    const size_t space = keys.find(' ');
    if (space != std::string::npos) {
        key(keys.substr(0, space));
        key(keys.substr(space + 1));
        return;
    }
    const std::string& combo = keys;
    std::vector<KeyCode> codes;
    size_t start = 0;
    while (true) {
        const size_t plus = combo.find('+', start);
        // For "alt+F4" the first pass takes "alt" from 0 up to the plus at 3, the second takes
        // "F4" from 4 to the end.
        std::string name = combo.substr(start, plus == std::string::npos ? plus : plus - start);
        if (name == "alt")
            name = "Alt_L";
        else if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        // A key code says nothing of Shift, so "A" presses the same key as "a"; a capital needs
        // "shift+a".
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
        // Every name in the combination is resolved before the first press, so an unknown one
        // throws with no key left down.
        if (code == 0)
            throw std::runtime_error("no key code for " + name);
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    for (KeyCode c : codes)
        XTestFakeKeyEvent(dpy_, c, True, CurrentTime);
    // Released in reverse, so a modifier named first is held until the keys after it are up.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
    XSync(dpy_, False);
}

void XConnection::closeRequest(Window w)
{
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // This only asks: the client handles the message itself and may keep its window open.
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

void XConnection::geometry(Window w, int* x, int* y, int* width, int* height)
{
    XWindowAttributes attrs = {};
    XGetWindowAttributes(dpy_, w, &attrs);
    Window child;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // origin is translated to root coordinates instead.
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
    *width = attrs.width;
    *height = attrs.height;
}

Image XConnection::grab(Window w)
{
    XWindowAttributes attrs = {};
    if (!XGetWindowAttributes(dpy_, w, &attrs))
        throw std::runtime_error("window gone");
    return grab(w, 0, 0, attrs.width, attrs.height);
}

Image XConnection::grab(Window w, int left, int top, int width, int height)
{
    XImage* xi = XGetImage(dpy_, w, left, top, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (xi == nullptr)
        throw std::runtime_error("XGetImage failed");
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(image.width * image.height));
    // Scale each channel mask to 8 bits so 16-bit visuals compare too.
    auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint8_t {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            image.pixels[static_cast<size_t>(y * image.width + x)] = {
                channel(p, xi->red_mask), channel(p, xi->green_mask), channel(p, xi->blue_mask)};
        }
    }
    XDestroyImage(xi);
    return image;
}

std::vector<ColourCount> colourCounts(const Image& image)
{
    // Red 1, green 2, blue 3 make the key 0x010203. The map keeps its keys sorted, so the result
    // is ordered by red, then green, then blue, wherever the pixels lie in the image.
    std::map<std::uint32_t, int> counts;
    for (const Rgb& p : image.pixels)
        ++counts[(std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b];
    std::vector<ColourCount> out;
    for (const auto& [key, count] : counts)
        out.push_back(
            {{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}, count});
    return out;
}
