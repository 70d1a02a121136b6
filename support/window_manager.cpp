#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/stat.h>

#include "window_properties.h"
#include "x11.h"

using namespace std::chrono_literals;

namespace {
// The window `w`'s _NET_SUPPORTING_WM_CHECK names, None without one (or
// when `w` is gone).
Window checkWindowOf(Display* dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    if (XGetWindowProperty(dpy, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) != Success)
        return None;
    const Window named =
        data != nullptr && count == 1 ? static_cast<Window>(*reinterpret_cast<long*>(data)) : None;
    if (data != nullptr)
        XFree(data);
    return named;
}
} // namespace

Window rootCheckWindow(Display* dpy)
{
    return checkWindowOf(dpy, DefaultRootWindow(dpy));
}

bool compositing(Display* dpy)
{
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, XInternAtom(dpy, selection.c_str(), False)) != None;
}

bool hasWindowManager(Display* dpy)
{
    // The root's property outlives a window manager that ended; the live
    // one's window names itself.
    const Window check = checkWindowOf(dpy, DefaultRootWindow(dpy));
    return check != None && checkWindowOf(dpy, check) == check;
}

long wmStateOf(Display* dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    XGetWindowProperty(dpy, w, wmState, 0, 1, False, wmState, &type, &format, &count, &after,
                       &data);
    // WM_STATE holds the state and then an icon window; the request asked for one item, so only
    // the state is read. Xlib stores a format 32 item as a long, hence the cast.
    const long state =
        data != nullptr && count == 1 ? static_cast<long>(*reinterpret_cast<long*>(data)) : -1;
    if (data != nullptr)
        XFree(data);
    return state;
}

namespace {
// A client message to the root, where window managers listen for them.
void tellWindowManager(Display* dpy, Window w, const char* type, long first, long second)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    // The event mask picks the receivers: clients that selected substructure events on the root,
    // as a window manager does. XSync() then waits for the server to take the event, not for the
    // manager to act on it.
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(dpy, False);
}
} // namespace

void minimise(Display* dpy, Window w)
{
    tellWindowManager(dpy, w, "WM_CHANGE_STATE", IconicState, 0);
}

void activate(Display* dpy, Window w)
{
    tellWindowManager(dpy, w, "_NET_ACTIVE_WINDOW", 2, CurrentTime); // 2: a pager
}

long currentDesktop(Display* dpy)
{
    const std::vector<unsigned long> desktop =
        cardinalsOf(dpy, DefaultRootWindow(dpy), "_NET_CURRENT_DESKTOP");
    return desktop.size() == 1 ? static_cast<long>(desktop[0]) : -1;
}

bool WindowManager::showDesktop(long index)
{
    if (!i3_) {
        XConnection x(display_);
        tellWindowManager(x.get(), DefaultRootWindow(x.get()), "_NET_CURRENT_DESKTOP", index,
                          CurrentTime);
        return true;
    }
    Process message({"/usr/bin/i3-msg", "workspace " + std::to_string(index + 1)},
                    {"DISPLAY=" + display_});
    const ProcessResult result = message.wait(20s);
    return result.exited && result.exitCode == 0;
}

bool WindowManager::openNextOn(const std::string& output)
{
    if (!i3_)
        return true;
    Process message({"/usr/bin/i3-msg", "focus output " + output}, {"DISPLAY=" + display_});
    const ProcessResult result = message.wait(20s);
    return result.exited && result.exitCode == 0;
}

namespace {
bool managed(XConnection& x)
{
    return hasWindowManager(x.get());
}
} // namespace

std::unique_ptr<WindowManager> WindowManager::start(const std::string& name,
                                                    const std::vector<std::string>& argv,
                                                    const std::string& display, std::string* whyNot,
                                                    const std::string& home, bool composites)
{
    std::unique_ptr<WindowManager> wm(new WindowManager());
    wm->display_ = display;
    wm->dir_ = home.empty() ? makeTempDir() : home;
    chmod(wm->dir_.c_str(), 0700); // a runtime folder too
    // Its settings and runtime files in a folder of its own, no user's; a
    // session bus that is not there, so none is launched for it.
    wm->process_ = std::make_unique<Process>(
        argv,
        std::vector<std::string>{"DISPLAY=" + display, "XDG_CONFIG_HOME=" + wm->dir_,
                                 "XDG_RUNTIME_DIR=" + wm->dir_, "HOME=" + wm->dir_,
                                 "DBUS_SESSION_BUS_ADDRESS=unix:path=" + wm->dir_ + "/bus",
                                 "GSETTINGS_BACKEND=memory", "QT_QPA_PLATFORM=xcb", "LD_PRELOAD"});
    XConnection x(display);
    if (!waitUntil(20s, [&] { return managed(x) || !wm->process_->running(); }) || !managed(x)) {
        *whyNot = name + " did not take the screen: " + wm->process_->err();
        return nullptr;
    }
    // It has the screen before it takes windows on: a window of our own,
    // mapped, tells when it does (its WM_STATE set). openbox 3.6 leaves a
    // request that comes just after its start unread until another event
    // wakes it, as a user's input would: a property of the root's, changed
    // at every look, is that event.
    Display* d = x.get();
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    const Atom nudge = XInternAtom(d, "TARAVELLE_TEST_NUDGE", False);
    const bool takes = waitUntil(20s, [&] {
        const unsigned char value = 1;
        XChangeProperty(d, DefaultRootWindow(d), nudge, XA_CARDINAL, 8, PropModeReplace, &value, 1);
        XSync(d, False);
        return wmStateOf(d, probe) == NormalState;
    });
    XDestroyWindow(d, probe);
    XDeleteProperty(d, DefaultRootWindow(d), nudge);
    XSync(d, False);
    if (!takes) {
        *whyNot = name + " took no window on: " + wm->process_->err();
        return nullptr;
    }
    if (composites && !waitUntil(20s, [&] { return compositing(d); })) {
        *whyNot = name + " did not start compositing: " + wm->process_->err();
        return nullptr;
    }
    wm->composites_ = composites;
    return wm;
}

std::unique_ptr<WindowManager> WindowManager::startOpenbox(const std::string& display,
                                                           std::string* whyNot)
{
    return start("openbox", {"/usr/bin/openbox", "--sm-disable"}, display, whyNot);
}

std::unique_ptr<WindowManager> WindowManager::startKWin(const std::string& display,
                                                        std::string* whyNot, int desktops)
{
    std::string home;
    if (desktops > 1) {
        home = makeTempDir();
        writeFile(home + "/kwinrc",
                  "[Desktops]\nNumber=" + std::to_string(desktops) + "\nRows=1\n");
    }
    return start("kwin_x11", {"/usr/bin/kwin_x11"}, display, whyNot, home, true);
}

std::unique_ptr<WindowManager> WindowManager::startI3(const std::string& display,
                                                      std::string* whyNot)
{
    // A configuration of its own: Debian's starts a bar and a status
    // program, and a first start without one asks for a modifier key. The
    // first line says it is written for i3 4, which would otherwise convert
    // it, adding the bar.
    const std::string home = makeTempDir();
    writeFile(home + "/config", "# i3 config file (v4)\nfont pango:monospace 8\n");
    std::unique_ptr<WindowManager> wm =
        start("i3", {"/usr/bin/i3", "-c", home + "/config"}, display, whyNot, home);
    if (!wm)
        return wm;
    wm->i3_ = true;
    // It answers once it has set its outputs up and warped the pointer to
    // the focused one; its socket comes after it has taken the screen.
    std::string said;
    const bool answered = waitUntil(20s, [&] {
        Process message({"/usr/bin/i3-msg", "nop"}, {"DISPLAY=" + display});
        const ProcessResult result = message.wait(20s);
        said = message.err();
        return result.exited && result.exitCode == 0;
    });
    if (!answered) {
        *whyNot = "i3 did not answer: " + said;
        return nullptr;
    }
    return wm;
}

std::unique_ptr<WindowManager> WindowManager::startMutter(const std::string& display,
                                                          std::string* whyNot)
{
    return start("mutter", {"/usr/bin/mutter", "--x11", "--sm-disable"}, display, whyNot, "", true);
}

std::unique_ptr<WindowManager> WindowManager::startMarco(const std::string& display,
                                                         std::string* whyNot)
{
    return start("marco", {"/usr/bin/marco", "--composite", "--sm-disable"}, display, whyNot, "",
                 true);
}

std::unique_ptr<WindowManager> WindowManager::startFluxbox(const std::string& display,
                                                           std::string* whyNot)
{
    const std::string home = makeTempDir();
    mkdir((home + "/.fluxbox").c_str(), 0700);
    // No wallpaper: fluxbox's own setter fails on a bare server and says
    // so in a window of its own, which takes the focus. "unset" runs no
    // setter at all; fluxbox 1.3.7 still runs one for "none".
    writeFile(home + "/.fluxbox/overlay", "background: unset\n");
    writeFile(home + "/.fluxbox/init", "session.configVersion: 13\nsession.screen0.rootCommand:\n");
    return start("fluxbox", {"/usr/bin/fluxbox"}, display, whyNot, home);
}

void WindowManager::endWith(int signal)
{
    if (!process_)
        return;
    process_->kill(signal);
    process_->wait(10s);
    process_.reset();
}

WindowManager::~WindowManager()
{
    // The manager must have ended before its folder is removed, as it may still write there while
    // it shuts down.
    if (process_) {
        process_->stop(10s);
        process_.reset();
    }
    if (!dir_.empty())
        removeTree(dir_);
}
