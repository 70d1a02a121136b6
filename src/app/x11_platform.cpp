// X11: the mode is read back through XF86VidMode, which the toolkit uses to
// switch it; signals are caught and acted on in the toolkit's loop.
#include "app/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/extensions/xf86vmode.h>

#include "app/options.h"
#include "scene_state/scene_state.h"

void prepareProcess()
{
    // A closed standard stream would be taken by the next file or
    // connection opened, the X connection included, and the report written
    // into it.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY); // takes `fd`
    }
    // A display that goes away must end the program through the toolkit's
    // own error report, not by the signal of the first write to its socket.
    std::signal(SIGPIPE, SIG_IGN);
}

bool displaySwitchedTo(int width, int height, int /*depth*/) // X11 keeps the server's depth
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return true; // nothing to ask: trust the toolkit
    int dotClock = 0;
    XF86VidModeModeLine line = {};
    if (!XF86VidModeGetModeLine(display, DefaultScreen(display), &dotClock, &line))
        return false;
    if (line.privsize > 0)
        XFree(line.c_private);
    return line.hdisplay == width && line.vdisplay == height;
}

bool driverDrawsWindowOf(int width, int height, char* limit, int size)
{
    // GL draws at least as large as the screen: ask the driver only beyond.
    if (width <= glutGet(GLUT_SCREEN_WIDTH) && height <= glutGet(GLUT_SCREEN_HEIGHT))
        return true;
    // A context of our own, on a window never mapped, just to read the limit.
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return true; // the toolkit's display is there: let it report
    GLint largest[2] = {0, 0};
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual != nullptr) {
        const Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes set = {};
        set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth,
                                            InputOutput, visual->visual, CWColormap, &set);
        const GLXContext context = glXCreateContext(display, visual, nullptr, True);
        if (context != nullptr && glXMakeCurrent(display, window, context)) {
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
            glXMakeCurrent(display, None, nullptr);
        }
        if (context != nullptr)
            glXDestroyContext(display, context);
        XDestroyWindow(display, window);
        XFreeColormap(display, set.colormap);
        XFree(visual);
    }
    XCloseDisplay(display);
    std::snprintf(limit, static_cast<std::size_t>(size), "%dx%d", largest[0], largest[1]);
    return largest[0] == 0 || (width <= largest[0] && height <= largest[1]);
}

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
const int signalPollMs = 50; // how soon a caught signal is acted on

void noteSignal(int sig)
{
    pendingSignal = sig; // all a handler may safely do here
}

// Timer callback: restores the display, then dies of the signal caught,
// so the parent sees the usual status.
void actOnSignal(int)
{
    const int sig = pendingSignal;
    if (sig == 0) {
        glutTimerFunc(signalPollMs, actOnSignal, 0);
        return;
    }
    if (fullScreen) {
        Display* display = glXGetCurrentDisplay();
        leaveFullScreen();
        if (display != nullptr)
            XSync(display, False); // the mode is back before the program goes
        fullScreen = false;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
} // namespace

void leaveGameModeOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const int caught[] = {SIGINT, SIGTERM, SIGHUP};
    for (int sig : caught) {
        struct sigaction before = {};
        // Ignored by whoever started us (nohup, a background job): leave it so.
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
    glutTimerFunc(signalPollMs, actOnSignal, 0);
}

// Nothing on X11: the game-mode window is an override-redirect window, which
// window managers neither name nor switch away from; the X server has one
// DPI, which the toolkit's sizes do not follow.
void settleWindow(bool /*sizeGiven*/) {}
