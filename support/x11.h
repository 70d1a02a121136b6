// X11 helpers for tests: find windows, give focus, type real keys (XTEST),
// read geometry, grab pixels.
#pragma once

#include <X11/Xlib.h>

#include "image.h"
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A server that gives no answer for a while (grabbed by another client, or
// hung) must not hold a test inside an Xlib call: a thread of the process
// asks every server with an XConnection open for an answer on a connection
// of its own; when one stays silent for `limit`, the XConnections to it are
// cut, the calls waiting on them return (with nothing), and `report` is
// told, on the thread of each call that was waiting. By default it writes
// to standard error; the limit is 20 s. Both return what they replace.
using SilentServerReport = void (*)(const std::string& what);
SilentServerReport onSilentServer(SilentServerReport report);
std::chrono::milliseconds setServerSilenceLimit(std::chrono::milliseconds limit);

class XConnection {
  public:
    explicit XConnection(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* get() const
    {
        return dpy_;
    }
    // Closes the connection early, before its server goes away.
    void close();

    // The children of `w`, bottom to top; none when it is gone.
    std::vector<Window> children(Window w);
    // Whether `w` is mapped and so are all its ancestors.
    bool viewable(Window w);
    // Windows whose WM_NAME or _NET_WM_NAME equals `title`, top-level or
    // inside a window manager's frames.
    std::vector<Window> windowsNamed(const std::string& title);
    // The child of the root holding `w`: its frame under a window manager,
    // `w` itself without one.
    Window frameOf(Window w);
    Window waitForWindow(const std::string& title, std::chrono::milliseconds limit);
    // A mapped child of the root of that size, 0 if there is none.
    Window windowSized(int width, int height);
    // Whether a mapped top-level window with that name exists.
    bool mappedWindowNamed(const std::string& title);

    // Sets the input focus to `w` and waits until the server reports it;
    // false when it never held.
    [[nodiscard]] bool focus(Window w);
    // Clicks the first pointer button at (x, y) on the screen.
    void click(int x, int y);
    // Moves the pointer to (x, y) on the screen (XTEST), or on X screen
    // `screen` (warped there when it is another one).
    void movePointer(int x, int y);
    void movePointer(int x, int y, int screen);
    // Presses and releases keys like xdotool: "alt+n", "Return", "2"; a
    // space separates keys typed one after the other ("Tab Return").
    void key(const std::string& keys);
    // Sends a window manager's close request (WM_DELETE_WINDOW).
    void closeRequest(Window w);

    void geometry(Window w, int* x, int* y, int* width, int* height);
    Image grab(Window w);
    // The part of `w` at (left, top), `width` x `height`.
    Image grab(Window w, int left, int top, int width, int height);

  private:
    Display* dpy_ = nullptr;
};

// Colours present in an image, with how many pixels have each.
struct ColourCount {
    Rgb colour;
    int count;
};
std::vector<ColourCount> colourCounts(const Image& image);
