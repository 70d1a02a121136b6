// X11: the window's place among the desktop's: the class its desktop entry
// names, the process and machine it runs on, and the program's icon, for
// task lists and Alt+Tab, there before a window manager first sees the
// window; the monitor it opens on; its default size at the desktop's
// scale; a -geometry corner counted from the right or the bottom; the
// largest window the GL driver draws.
#include "app/window.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "app/display_mode.h"
#include "app/exit_status.h"
#include "app/startup.h"
#include "app/window_icon.h"
#include "app/x11/x11_minimised.h"
#include "app/x11/x11_monitor.h"
#include "app/x11/x11_properties.h"
#include "app/x11/x11_resources.h"
#include "app/x11/x11_window.h"
#include "app/x11/x11_xwayland.h"

namespace {
// The window's state, all of it in one value.
struct WindowState {
    // The next top-level window the toolkit creates without a place of its
    // own goes to (0, 0): the one corner at which weston places an X window
    // itself, as KWin and mutter place any window without a position hint.
    bool createUnplaced = false;
    bool indirectAsked = false;   // -indirect: GL drawn by the X server
    bool indirectRefused = false; // by the server, in the holder
    int holderLink = -1;          // to the process that holds the display open
    pid_t holder = -1;
    Window named = None;     // the window last named as this program's
    bool unmanaged = false;  // the toolkit's next window maps override-redirect
    bool fullScreen = false; // or asks for full screen
};
WindowState state;
} // namespace

void prepareWindowSystem(const Options& options)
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
    // -display names the display for everything that opens one: the
    // toolkit (which reads -display too), the program's own connections,
    // the guard and the question box.
    if (options.displayName != nullptr)
        setenv("DISPLAY", options.displayName, 1);
    state.indirectAsked = options.indirect;
}

namespace {
// How long a display may take to accept a connection: one that accepts and
// never answers (a stopped server) would hold Xlib for ever.
const int displayAnswerMs = 5000;
const char displayHeld = 'h';       // the holder's words: its connection is open,
const char noIndirect = 'i';        // or the server makes no indirect GL contexts,
const char noIndirectDrawing = 'n'; // or the GL library draws nothing through one

int noteIndirectRefused(Display*, XErrorEvent*)
{
    state.indirectRefused = true; // BadValue: X servers refuse them unless started with +iglx
    return 0;
}

// A 1x1 window of `visual`, never mapped: where a context made only to ask
// the GL library something is made current. Its colormap, in `colormap`,
// is the caller's to free with it.
Window windowToAskIn(Display* display, const XVisualInfo* visual, Colormap* colormap)
{
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes set = {};
    set.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    *colormap = set.colormap;
    return XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                         CWColormap, &set);
}

// What an indirect GL context, as the toolkit will ask for, gives on
// `display`: the holder's word for it.
char indirectRendering(Display* display)
{
    const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    XVisualInfo* visual = count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
    if (visual == nullptr) {
        if (configs != nullptr)
            XFree(configs);
        return displayHeld; // no GL at all: the toolkit's own report
    }
    XSetErrorHandler(noteIndirectRefused);
    const GLXContext context =
        glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, False);
    XSync(display, False);
    char word = noIndirect;
    if (context != nullptr && !state.indirectRefused) {
        // Some GL libraries make the context, then draw nothing through it
        // and name no version: a window never mapped, just to ask.
        Colormap colormap = None;
        const Window window = windowToAskIn(display, visual, &colormap);
        const char* version = nullptr;
        if (glXMakeCurrent(display, window, context))
            version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        word = version != nullptr && *version != '\0' ? displayHeld : noIndirectDrawing;
    }
    return word; // the process ends here: nothing to free
}

// In the forked child: opens the display and keeps it open until the
// program's end of `link` closes. Meanwhile a server that resets when its
// last client leaves has a client, and the toolkit's connection never
// arrives in the reset. The alarm ends the child should its parent die
// while the display is silent.
[[noreturn]] void holdDisplay(int link)
{
    alarm(displayAnswerMs / 1000 + 1);
    // A server resetting as its last client left closes a connection that
    // comes meanwhile: asked again, for a second at most.
    const char* name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    for (int tries = 1; display == nullptr && name != nullptr && *name != '\0' && tries < 20;
         ++tries) {
        const timespec pause = {0, 50 * 1000000L};
        nanosleep(&pause, nullptr);
        display = XOpenDisplay(nullptr);
    }
    if (display == nullptr)
        _exit(1);
    forgetEndedWindowManager(display);
    const char word = state.indirectAsked ? indirectRendering(display) : displayHeld;
    alarm(0);
    while (write(link, &word, 1) < 0 && errno == EINTR) {
    }
    if (word != displayHeld)
        _exit(0);
    char byte = 0;
    while (read(link, &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0); // the connection closes with the process
}

enum class Reach { held, refused, silent, noIndirect, noIndirectDrawing };

Reach holdDisplayOpen()
{
    int link[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) < 0)
        return Reach::refused;
    const pid_t pid = fork();
    if (pid == 0) {
        close(link[0]);
        holdDisplay(link[1]);
    }
    close(link[1]);
    if (pid < 0) {
        close(link[0]);
        return Reach::refused;
    }
    timespec start = {}, now = {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd reply = {link[0], POLLIN, 0};
    int left = displayAnswerMs;
    while (left > 0 && poll(&reply, 1, left) <= 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        left = displayAnswerMs - static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                                                  (now.tv_nsec - start.tv_nsec) / 1000000);
    }
    char byte = 0;
    const bool answered = left > 0 && read(link[0], &byte, 1) == 1;
    if (answered && byte == displayHeld) {
        state.holderLink = link[0];
        state.holder = pid;
        return Reach::held;
    }
    close(link[0]);
    if (left <= 0)
        kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (answered && byte == noIndirect)
        return Reach::noIndirect;
    if (answered && byte == noIndirectDrawing)
        return Reach::noIndirectDrawing;
    return left > 0 ? Reach::refused : Reach::silent;
}
} // namespace

void refuseUnreachableDisplay()
{
    const Reach reach = holdDisplayOpen(); // $DISPLAY, as the toolkit will open it
    if (reach == Reach::held)
        return;
    const char* name = std::getenv("DISPLAY");
    if (reach == Reach::noIndirect) {
        std::fprintf(stderr,
                     "taravelle: -indirect: display '%s' refuses indirect rendering; start its X "
                     "server with +iglx, or leave -indirect out\n",
                     name);
        std::exit(exitBadCommandLine);
    }
    if (reach == Reach::noIndirectDrawing) {
        std::fprintf(stderr,
                     "taravelle: -indirect: the GL library draws nothing through display '%s' "
                     "indirectly; leave -indirect out\n",
                     name);
        std::exit(exitBadCommandLine);
    }
    if (name == nullptr || *name == '\0')
        std::fprintf(stderr, "taravelle: no display to open: DISPLAY is not set; set it (as in "
                             "DISPLAY=:0), or start taravelle from a desktop session\n");
    else if (reach == Reach::silent)
        std::fprintf(stderr,
                     "taravelle: display '%s' did not answer within %d seconds; set DISPLAY (or "
                     "-display) to an X display that runs, or start taravelle from a desktop "
                     "session\n",
                     name, displayAnswerMs / 1000);
    else
        std::fprintf(stderr,
                     "taravelle: cannot open display '%s'; set DISPLAY (or -display) to an X "
                     "display that runs, or start taravelle from a desktop session\n",
                     name);
    endProgram(exitNoDisplay, nullptr);
}

void letGoOfDisplay()
{
    if (state.holderLink < 0)
        return;
    close(state.holderLink); // the holder ends at once
    state.holderLink = -1;
    while (waitpid(state.holder, nullptr, 0) < 0 && errno == EINTR) {
    }
    state.holder = -1;
}

const unsigned long largestWindow = 32767; // X11 sizes are 16-bit, signed

bool driverDrawsWindowOf(int width, int height, char* limit, int size)
{
    // GL draws at least as large as the screen: ask the driver only beyond.
    if (width <= glutGet(GLUT_SCREEN_WIDTH) && height <= glutGet(GLUT_SCREEN_HEIGHT))
        return true;
    // A context of our own, on a window never mapped, just to read the limit.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return true; // the toolkit's display is there: let it report
    GLint largest[2] = {0, 0};
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual != nullptr) {
        Colormap colormap = None;
        const Window window = windowToAskIn(display, visual, &colormap);
        const GLXContext context = glXCreateContext(display, visual, nullptr, True);
        if (context != nullptr && glXMakeCurrent(display, window, context)) {
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
            glXMakeCurrent(display, None, nullptr);
        }
        if (context != nullptr)
            glXDestroyContext(display, context);
        XDestroyWindow(display, window);
        XFreeColormap(display, colormap);
        XFree(visual);
    }
    XCloseDisplay(display);
    std::snprintf(limit, static_cast<std::size_t>(size), "%dx%d", largest[0], largest[1]);
    return largest[0] == 0 || (width <= largest[0] && height <= largest[1]);
}

void placeWindow(const Options& options)
{
    state.createUnplaced = false;
    // -geometry's offsets are root coordinates, as X programs read them.
    if (*readGeometry(options.geometry).offsets != '\0')
        return;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;             // the toolkit's display is there: it opens where main said
    const int corner = 100; // pixels right of and below the monitor's top-left corner
    Monitor monitor;
    if (monitorsOf(display).size() > 1 && displayIsXwayland()) {
        // An X program sees neither the Wayland windows nor the pointer
        // over them: the compositor knows which monitor the user is on.
        state.createUnplaced = true;
        glutInitWindowPosition(-1, -1); // no position hint
    } else if (userMonitor(display, &monitor)) {
        glutInitWindowPosition(monitor.x + corner, monitor.y + corner);
    }
    XCloseDisplay(display);
}

// The toolkit's windows are created here first: one it gives no place
// (-1, -1, and no position hint) goes to (0, 0) when the compositor is to
// place it.
Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned int width,
                     unsigned int height, unsigned int borderWidth, int depth,
                     unsigned int windowClass, Visual* visual, unsigned long valueMask,
                     XSetWindowAttributes* attributes)
{
    static const auto real =
        reinterpret_cast<decltype(&XCreateWindow)>(dlsym(RTLD_NEXT, "XCreateWindow"));
    if (real == nullptr)
        std::abort();
    if (state.createUnplaced && x == -1 && y == -1 && parent == DefaultRootWindow(display)) {
        state.createUnplaced = false;
        x = 0;
        y = 0;
    }
    return real(display, parent, x, y, width, height, borderWidth, depth, windowClass, visual,
                valueMask, attributes);
}

namespace {
// The class its desktop entry names, the machine it runs on and the icon.
void nameWindow(Display* display, Window window)
{
    state.named = window;
    char instance[] = "taravelle";
    char windowClass[] = TARAVELLE_APP_ID; // the desktop entry's StartupWMClass
    XClassHint hint = {instance, windowClass};
    XSetClassHint(display, window, &hint);

    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        char* hostList[] = {host};
        XTextProperty machine = {};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
        }
    }
    writeCardinals(display, window, atomsOf(display).netWmIcon, windowIcon, windowIconLength);
}

// Withdraws the window and waits until the window manager has let it go, as
// it says in WM_STATE (ICCCM 4.1.4). A window manager still holding it
// takes the new hints and position as changes to the window it has: KWin
// then places the frame a title bar too high.
void withdrawForGood(Display* display, Window window)
{
    const Atom wmState = atomsOf(display).wmState;
    const bool managed = windowManagerState(display, window) != WithdrawnState;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    if (managed)
        XSelectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
    XWithdrawWindow(display, window, DefaultScreen(display));
    const int waitMs = 2000; // at most, for a window manager that never answers
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    timespec start = {}, now = {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    int left = waitMs;
    while (managed && left > 0) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, PropertyNotify, &event)) {
            if (event.xproperty.atom == wmState &&
                windowManagerState(display, window) == WithdrawnState)
                break;
            continue;
        }
        poll(&connection, 1, left);
        clock_gettime(CLOCK_MONOTONIC, &now);
        left = waitMs - static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                                         (now.tv_nsec - start.tv_nsec) / 1000000);
    }
    if (managed)
        XSelectInput(display, window, attributes.your_event_mask);
}

// A -geometry corner counted from the right or the bottom (-0-0) is the
// frame's, as for other X programs: the window's gravity tells the window
// manager so. The toolkit sets none, and has mapped the window already.
// `width` x `height` is the window's size, as asked for.
void setGravityFromGeometry(Display* display, Window window, const char* geometry, int width,
                            int height)
{
    if (geometry == nullptr)
        return;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    XGetWMNormalHints(display, window, hints, &supplied);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    char size[32]; // the size for a geometry without one
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    int x = 0, y = 0, gravity = NorthWestGravity;
    const int given =
        XWMGeometry(display, DefaultScreen(display), geometry, size, attributes.border_width, hints,
                    &x, &y, &width, &height, &gravity);
    if ((given & (XNegative | YNegative)) != 0) {
        // Window managers read the gravity when they take a window on:
        // hand it back to them and map it again, as if it were new.
        withdrawForGood(display, window);
        hints->flags |= PWinGravity | USPosition;
        hints->win_gravity = gravity;
        XSetWMNormalHints(display, window, hints);
        XMoveWindow(display, window, x, y);
        XMapWindow(display, window);
    }
    XFree(hints);
}
} // namespace

// The X server has one DPI, which the toolkit's sizes do not follow: the
// default size follows the desktop's scale, as toolkits that scale
// themselves read it; a size on the command line is in pixels.
void presentWindow(const Options& options)
{
    // Window managers neither list nor name the game-mode window
    // (override-redirect), but tools and compositor rules still tell
    // programs apart by these; the toolkit titles it "FREEGLUT".
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == None)
        return;
    const bool gameMode = glutGameModeGet(GLUT_GAME_MODE_ACTIVE) != 0;
    if (gameMode)
        glutSetWindowTitle(programTitle);

    // The size and corner first: the window gives its process's pid once it
    // is in its place, and stays mapped from then on. The frameless window
    // about to fill the screen keeps its size, and so does an unmanaged
    // one, filling a switched monitor.
    XWindowAttributes attributes = {};
    XGetWindowAttributes(display, window, &attributes);
    if (!gameMode && !attributes.override_redirect) {
        int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
        const bool toBeFilled = (glutGet(GLUT_INIT_DISPLAY_MODE) & GLUT_BORDERLESS) != 0;
        if (!readGeometry(options.geometry).sized && !toBeFilled) {
            width = scaledByDesktop(display, width);
            height = scaledByDesktop(display, height);
            XResizeWindow(display, window, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
        }
        setGravityFromGeometry(display, window, options.geometry, width, height);
        pauseWhileMinimised(display, window);
    }

    if (window != state.named)
        nameWindow(display, window);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    writeCardinals(display, window, atomsOf(display).netWmPid, &pid, 1);
    XFlush(display);
}

void resetPortState()
{
    letGoOfDisplay();
    state = WindowState{};
    forgetXwayland();
    resetDisplayModeState();
}

void mapUnmanaged(bool on)
{
    state.unmanaged = on;
}

void mapFullScreen(bool on)
{
    state.fullScreen = on;
}

// The toolkit maps its window inside glutCreateWindow and glutEnterGameMode,
// with the window's GL context already current. A window manager reads the
// class and icon as it takes a window on (openbox gives a window without an
// icon one of its own): the window is named just before its first map.
int XMapWindow(Display* display, Window window)
{
    static const auto real =
        reinterpret_cast<decltype(&XMapWindow)>(dlsym(RTLD_NEXT, "XMapWindow"));
    if (real == nullptr)
        std::abort();
    const bool toolkits = display == glXGetCurrentDisplay() && window == glXGetCurrentDrawable();
    if (window != state.named && toolkits)
        nameWindow(display, window);
    if (state.unmanaged && toolkits) {
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    }
    if (state.fullScreen && toolkits) {
        Atom fullScreen = atomsOf(display).netWmStateFullScreen;
        XChangeProperty(display, window, atomsOf(display).netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&fullScreen), 1);
    }
    return real(display, window);
}
