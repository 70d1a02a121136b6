#include "window_manager.h"

#include <X11/Xatom.h>

#include "x11.h"

using namespace std::chrono_literals;

bool hasWindowManager(Display* dpy)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                       &count, &after, &data);
    const bool found = data != nullptr && count == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}

namespace {
bool managed(XConnection& x)
{
    return hasWindowManager(x.get());
}
} // namespace

std::unique_ptr<WindowManager> WindowManager::startOpenbox(const std::string& display,
                                                           std::string* whyNot)
{
    std::unique_ptr<WindowManager> wm(new WindowManager());
    wm->dir_ = makeTempDir();
    wm->process_ = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
        std::vector<std::string>{"DISPLAY=" + display, "XDG_CONFIG_HOME=" + wm->dir_,
                                 "HOME=" + wm->dir_, "LD_PRELOAD"});
    XConnection x(display);
    if (!waitUntil(20s, [&] { return managed(x) || !wm->process_->running(); }) || !managed(x)) {
        *whyNot = "openbox did not take the screen: " + wm->process_->err();
        return nullptr;
    }
    return wm;
}

WindowManager::~WindowManager()
{
    if (process_) {
        process_->stop(10s);
        process_.reset();
    }
    if (!dir_.empty())
        removeTree(dir_);
}
