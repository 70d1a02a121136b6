// Another program's grab of the pointer or the keyboard on the root
// window, as an open menu or a tool waiting for a click holds one, and the
// line the program says when one keeps full screen from it.
#pragma once

#include <ostream>
#include <string>

#include <X11/Xlib.h>

#include "support/x11.h"

enum class Device { pointer, keyboard };

class Grabber {
  public:
    Grabber(const std::string& display, Device device) : x_(display), device_(device) {}
    ~Grabber()
    {
        release();
    }
    XConnection& x()
    {
        return x_;
    }
    // Whether the grab is ours now.
    bool grab()
    {
        Display* d = x_.get();
        const int r = device_ == Device::pointer
                          ? XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime)
                          : XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync,
                                          GrabModeAsync, CurrentTime);
        XSync(d, False);
        return r == GrabSuccess;
    }
    void release()
    {
        if (device_ == Device::pointer)
            XUngrabPointer(x_.get(), CurrentTime);
        else
            XUngrabKeyboard(x_.get(), CurrentTime);
        XSync(x_.get(), False);
    }

  private:
    XConnection x_;
    Device device_;
};

inline const char* deviceName(Device d)
{
    return d == Device::pointer ? "Pointer" : "Keyboard";
}

inline void PrintTo(Device d, std::ostream* out)
{
    *out << deviceName(d);
}

inline std::string heldLine(Device d)
{
    return std::string("taravelle: another program holds the ") +
           (d == Device::pointer ? "pointer" : "keyboard") +
           "; opening the window instead of full screen\n";
}
