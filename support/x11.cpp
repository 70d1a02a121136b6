#include "x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <map>
#include <stdexcept>

#include "process.h"

namespace {
// Windows come and go while tests look at them; a request on one that has
// just gone is not a failure of the test.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

XConnection::XConnection(const std::string& display)
{
    XSetErrorHandler(ignoreXErrors);
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ == nullptr)
        throw std::runtime_error("cannot open display " + display);
}

XConnection::~XConnection()
{
    close();
}

void XConnection::close()
{
    if (dpy_ != nullptr)
        XCloseDisplay(dpy_);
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

void XConnection::click(int x, int y)
{
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

void XConnection::key(const std::string& keys)
{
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
        std::string name = combo.substr(start, plus == std::string::npos ? plus : plus - start);
        if (name == "alt")
            name = "Alt_L";
        else if (name == "ctrl")
            name = "Control_L";
        else if (name == "shift")
            name = "Shift_L";
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy_, sym);
        if (code == 0)
            throw std::runtime_error("no key code for " + name);
        codes.push_back(code);
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    for (KeyCode c : codes)
        XTestFakeKeyEvent(dpy_, c, True, CurrentTime);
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
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

void XConnection::geometry(Window w, int* x, int* y, int* width, int* height)
{
    XWindowAttributes attrs = {};
    XGetWindowAttributes(dpy_, w, &attrs);
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
    *width = attrs.width;
    *height = attrs.height;
}

Image XConnection::grab(Window w)
{
    XWindowAttributes attrs = {};
    if (!XGetWindowAttributes(dpy_, w, &attrs))
        throw std::runtime_error("window gone");
    XImage* xi = XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(attrs.width),
                           static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (xi == nullptr)
        throw std::runtime_error("XGetImage failed");
    Image image;
    image.width = attrs.width;
    image.height = attrs.height;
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
    std::map<std::uint32_t, int> counts;
    for (const Rgb& p : image.pixels)
        ++counts[(std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b];
    std::vector<ColourCount> out;
    for (const auto& [key, count] : counts)
        out.push_back(
            {{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}, count});
    return out;
}
