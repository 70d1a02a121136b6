// X11: the toolkit switches with XF86VidMode, so the mode is read back
// through it. With several monitors XF86VidMode reports and switches an
// output of the server's choosing: there the monitor the user is on is
// switched alone through RandR 1.2 and a window of the program's own
// fills it, as the toolkit's game-mode window would (under a compositing
// manager, one that the window manager makes full screen). On Xwayland full screen is the ordinary
// window made full screen, with the mode switched on the toolkit's own connection: Xwayland
// emulates mode switches per client, and Wayland compositors give the toolkit's game-mode window
// (override-redirect, pointer grabbed) no keyboard.
#include "app/display_mode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/extensions/xf86vmode.h>

#include "app/ending.h"
#include "app/startup.h"
#include "app/window.h"
#include "app/x11/linux_mode_guard.h"
#include "app/x11/x11_crtc_mode.h"
#include "app/x11/x11_focus.h"
#include "app/x11/x11_full_screen_claim.h"
#include "app/x11/x11_grab_wait.h"
#include "app/x11/x11_mode_line.h"
#include "app/x11/x11_monitor.h"
#include "app/x11/x11_window.h"
#include "app/x11/x11_xwayland.h"
#include "helper_protocol/helper_protocol.h"

namespace {
// How a display goes full screen.
enum class FullScreenKind {
    gameMode,     // the toolkit's game mode, whose window the switch creates;
                  // with several monitors the program's own, on the user's
    filledWindow, // the ordinary window made to fill the switched screen
};

const int grabPollMs = 50;
const int fillWaitMs = 2000; // how long a compositor may take to size a full-screen window
const int fillPollMs = 20;
const int guardWatchMs = 50; // how soon a guard that ended is noticed

enum class Entered { nothing, gameMode, filledWindow, monitor };
enum class Input { none, pointer, keyboard };

// The port's full-screen state, all of it: one value, reset as a whole.
struct FullScreenState {
    Entered entered = Entered::nothing; // what restoreDisplayMode undoes
    XF86VidModeModeInfo previousMode{}; // a filled window's mode to switch back to
    int modeWidth = 0, modeHeight = 0;  // a filled window's mode, pixels
    Display* ownClaim = nullptr;        // holds full screen where no guard does
    Monitor switchedMonitor;            // the monitor switched alone, and the mode it showed
    bool focusNoted = false;            // whether the two below say anything
    Window focusBefore = None;          // the keyboard's before game mode: a window, PointerRoot...
    int focusRevertBefore = RevertToNone;
    timespec grabDeadline = {};        // on the monotonic clock
    bool toolkitGrabbing = false;      // inside glutEnterGameMode
    Input toolkitMissed = Input::none; // what the toolkit could not grab by the deadline
};
FullScreenState state;

void startGrabWait()
{
    clock_gettime(CLOCK_MONOTONIC, &state.grabDeadline);
    state.grabDeadline.tv_sec += grabWaitMs / 1000;
    state.grabDeadline.tv_nsec += (grabWaitMs % 1000) * 1000000L;
    if (state.grabDeadline.tv_nsec >= 1000000000L) {
        state.grabDeadline.tv_sec += 1;
        state.grabDeadline.tv_nsec -= 1000000000L;
    }
}

bool grabWaitOver()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > state.grabDeadline.tv_sec ||
           (now.tv_sec == state.grabDeadline.tv_sec && now.tv_nsec >= state.grabDeadline.tv_nsec);
}

void pauseBetweenLooks()
{
    const timespec pause = {0, grabPollMs * 1000000L};
    nanosleep(&pause, nullptr);
}

// Whether the current context's display shows `width` x `height` now.
// Some toolkits go on when the switch fails; X11 keeps the server's depth.
bool displayShows(int width, int height)
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return true; // nothing to ask: trust the toolkit
    int dotClock = 0;
    XF86VidModeModeLine line;
    return readModeLine(display, DefaultScreen(display), &dotClock, &line) &&
           line.hdisplay == width && line.vdisplay == height;
}

// What another client holds at this moment, the pointer looked at first.
Input heldElsewhere(Display* display)
{
    const Window root = DefaultRootWindow(display);
    if (XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                     CurrentTime) != GrabSuccess)
        return Input::pointer;
    const bool keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync,
                                        CurrentTime) == GrabSuccess;
    if (keyboard)
        XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False); // let go before the toolkit asks
    return keyboard ? Input::none : Input::keyboard;
}

// Waits until no other client holds the pointer or the keyboard, up to
// the deadline; what is still held then.
Input waitForInput(Display* display)
{
    Input held;
    while ((held = heldElsewhere(display)) != Input::none && !grabWaitOver())
        pauseBetweenLooks();
    return held;
}

// Notes who has the keyboard now, for giveFocusBack and the guard.
void noteFocus(Display* display)
{
    XGetInputFocus(display, &state.focusBefore, &state.focusRevertBefore);
    state.focusNoted = true;
    tellModeGuardTheFocus(static_cast<std::uint32_t>(state.focusBefore), state.focusRevertBefore);
}

// Xlib's own function `name`, which the program's definition hides.
void* xlibsOwn(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (function == nullptr)
        std::abort();
    return function;
}

void sayHeld(Input held)
{
    std::fprintf(stderr,
                 "taravelle: another program holds the %s; opening the window instead of full "
                 "screen\n",
                 held == Input::pointer ? "pointer" : "keyboard");
}

// The game-mode window takes the keyboard focus and leaves none behind:
// whoever had it before (the terminal, often, or PointerRoot on a bare
// server) has it again, where no window manager gives it back.
void giveFocusBack()
{
    if (!state.focusNoted)
        return;
    state.focusNoted = false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    giveFocusTo(display, state.focusBefore, state.focusRevertBefore);
    XCloseDisplay(display);
}

// Waits until no other client holds the pointer or the keyboard, then
// notes who has the keyboard; what is still held at the deadline.
Input waitForInputAndNoteFocus()
{
    Input held = Input::none;
    if (Display* display = XOpenDisplay(nullptr)) { // else the toolkit's reports it
        held = waitForInput(display);
        if (held == Input::none)
            noteFocus(display);
        XCloseDisplay(display);
    }
    return held;
}

bool enterGameMode(int width, int height)
{
    startGrabWait();
    const Input held = waitForInputAndNoteFocus();
    if (held != Input::none) {
        sayHeld(held);
        return false;
    }
    // Another client may grab again between that look and the toolkit's
    // own grabs: they wait out the rest of the time (see below).
    state.toolkitGrabbing = true;
    state.toolkitMissed = Input::none;
    const bool switched = glutEnterGameMode() != 0;
    state.toolkitGrabbing = false;
    if (switched && state.toolkitMissed == Input::none && displayShows(width, height))
        return true;
    glutLeaveGameMode(); // the switch failed after all, or Escape would not reach us
    giveFocusBack();
    if (state.toolkitMissed != Input::none)
        sayHeld(state.toolkitMissed);
    return false;
}

// Whether the screen shows more than one monitor (active CRTC): full
// screen then switches the user's alone.
bool severalMonitors()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const bool several = monitorsOf(display).size() > 1;
    XCloseDisplay(display);
    return several;
}

// Takes the pointer (kept inside `window`), the keyboard focus and the
// keyboard, as the toolkit's game mode does, waiting out other clients'
// grabs up to the deadline; what could not be had.
Input grabLikeGameMode(Display* display, Window window, int width, int height)
{
    const unsigned pointerEvents =
        ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | PointerMotionMask;
    XSync(display, False); // mapped before the grab
    int result;
    while ((result = XGrabPointer(display, window, True, pointerEvents, GrabModeAsync,
                                  GrabModeAsync, window, None, CurrentTime)) != GrabSuccess &&
           !grabWaitOver())
        pauseBetweenLooks();
    if (result != GrabSuccess)
        return Input::pointer;
    XSetInputFocus(display, window, RevertToNone, CurrentTime);
    XWarpPointer(display, None, window, 0, 0, 0, 0, width / 2, height / 2);
    while ((result = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync,
                                   CurrentTime)) != GrabSuccess &&
           !grabWaitOver())
        pauseBetweenLooks();
    XSync(display, False);
    return result == GrabSuccess ? Input::none : Input::keyboard;
}

// Whether a compositing manager draws the screen. It decorates an
// unmanaged window as it likes (mutter shadows every one, onto the monitor
// beside it) and leaves a full-screen window bare.
bool compositing(Display* display)
{
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name, False)) != None;
}

// Whether `window` is shown exactly over `monitor`, waited for until the
// grabs' deadline: the window manager's full screen takes a moment.
bool fillsMonitor(Display* display, Window window, const Monitor& monitor)
{
    for (;;) {
        XWindowAttributes attributes = {};
        int x = 0, y = 0;
        Window child = None;
        if (XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable &&
            XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) != 0 &&
            x == monitor.x && y == monitor.y && attributes.width == monitor.width &&
            attributes.height == monitor.height)
            return true;
        if (grabWaitOver())
            return false;
        pauseBetweenLooks();
    }
}

// The window that fills the switched monitor: the ordinary one at the
// monitor's corner and of its size, made unmanaged before it maps, or
// under a compositing manager made full screen by the window manager.
int openMonitorWindow(const Monitor& monitor, bool managed)
{
    const int x = glutGet(GLUT_INIT_WINDOW_X), y = glutGet(GLUT_INIT_WINDOW_Y);
    const int w = glutGet(GLUT_INIT_WINDOW_WIDTH), h = glutGet(GLUT_INIT_WINDOW_HEIGHT);
    glutInitWindowPosition(monitor.x, monitor.y);
    glutInitWindowSize(monitor.width, monitor.height);
    managed ? mapFullScreen(true) : mapUnmanaged(true);
    const int window = glutCreateWindow(programTitle);
    mapFullScreen(false);
    mapUnmanaged(false);
    glutInitWindowPosition(x, y); // the ordinary window's, should it open later
    glutInitWindowSize(w, h);
    return window;
}

// Puts the switched monitor's mode back, on the toolkit's connection while
// there is one.
void putMonitorBack()
{
    Display* const toolkits = glXGetCurrentDisplay();
    Display* own = toolkits == nullptr ? XOpenDisplay(nullptr) : nullptr;
    Display* display = toolkits != nullptr ? toolkits : own;
    if (display == nullptr)
        return;
    CrtcState crtc;
    if (readCrtc(display, state.switchedMonitor.crtc, &crtc)) {
        setCrtcMode(display, crtc, state.switchedMonitor.mode);
        freeCrtc(&crtc);
    }
    if (own != nullptr)
        XCloseDisplay(own);
}

// Switches the monitor the user is on alone, then opens the window that
// fills it; nothing is left switched when either fails.
bool enterMonitorMode(int width, int height)
{
    startGrabWait();
    Input held = waitForInputAndNoteFocus();
    if (held != Input::none) {
        sayHeld(held);
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        giveFocusBack();
        return false;
    }
    bool switched = false;
    Monitor shown; // the monitor once switched: a rotated one is taller than wide
    CrtcState crtc;
    const RRMode mode = userMonitor(display, &state.switchedMonitor) &&
                                readCrtc(display, state.switchedMonitor.crtc, &crtc)
                            ? crtcModeOfSize(display, crtc, width, height)
                            : None;
    if (mode != None) {
        tellModeGuardTheCrtc(static_cast<std::uint32_t>(state.switchedMonitor.crtc),
                             static_cast<std::uint32_t>(state.switchedMonitor.mode));
        // A driver may say it switched and show the old mode still.
        switched = setCrtcMode(display, crtc, mode) && readCrtcAgain(display, &crtc) &&
                   crtcShows(crtc, width, height);
        if (!switched)
            setCrtcMode(display, crtc, state.switchedMonitor.mode);
        for (const Monitor& monitor : monitorsOf(display)) {
            if (monitor.crtc == state.switchedMonitor.crtc)
                shown = monitor;
        }
        switched = switched && shown.crtc == state.switchedMonitor.crtc;
    }
    freeCrtc(&crtc);
    const bool managed = compositing(display);
    XCloseDisplay(display);
    if (!switched) {
        giveFocusBack();
        return false;
    }
    const int window = openMonitorWindow(shown, managed);
    // A window manager that does not fill the monitor with it: the mode is
    // not there, as for a driver that shows none.
    const bool fills =
        !managed || fillsMonitor(glXGetCurrentDisplay(), glXGetCurrentDrawable(), shown);
    held = fills ? grabLikeGameMode(glXGetCurrentDisplay(), glXGetCurrentDrawable(), shown.width,
                                    shown.height)
                 : Input::none;
    if (fills && held == Input::none)
        return true;
    putMonitorBack();
    glutDestroyWindow(window);
    giveFocusBack();
    if (held != Input::none)
        sayHeld(held);
    return false;
}

// mutter 48 with native Xwayland scaling makes the full-screen window the
// mode's size in logical pixels (1280x960 at 2x), which Xwayland does not
// scale up: the picture would sit in a corner of the output. Once the
// compositor has sized the window (the toolkit asks from its loop), one
// larger than the mode but not the screen's size gets the desktop's mode
// back, and stays full screen at the output's size.
void fillOutputWhereNotEmulated(int waited)
{
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || state.entered != Entered::filledWindow)
        return;
    const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    const Screen* screen = DefaultScreenOfDisplay(display);
    const bool modeSized = width <= state.modeWidth && height <= state.modeHeight;
    if (modeSized && waited < fillWaitMs) {
        glutTimerFunc(fillPollMs, fillOutputWhereNotEmulated, waited + fillPollMs);
        return;
    }
    if (modeSized || (width == WidthOfScreen(screen) && height == HeightOfScreen(screen)))
        return;
    XF86VidModeSwitchToMode(display, DefaultScreen(display), &state.previousMode);
    XSync(display, False);
}

// Switches on the toolkit's own connection, for which Xwayland emulates the
// mode, then makes the ordinary window full screen.
bool fillWindow(int width, int height)
{
    // One black frame first: mutter 43 never shows a window without a
    // frame that goes full screen once the compositor has it but before it
    // has drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glFinish();
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr)
        return false;
    const bool switched = switchToListedMode(
        display, DefaultScreen(display),
        [width, height](const XF86VidModeModeInfo& mode) {
            return mode.hdisplay == width && mode.vdisplay == height;
        },
        &state.previousMode);
    XSync(display, False);
    if (!switched || !displayShows(width, height))
        return false;
    glutFullScreen();
    state.modeWidth = width;
    state.modeHeight = height;
    glutTimerFunc(fillPollMs, fillOutputWhereNotEmulated, fillPollMs);
    return true;
}

void releaseOwnClaim()
{
    if (state.ownClaim != nullptr)
        XCloseDisplay(state.ownClaim);
    state.ownClaim = nullptr;
}

void sayAnotherCopyHoldsFullScreen()
{
    std::fprintf(stderr,
                 "taravelle: another copy holds full screen on this display; opening the window\n");
}

// Without a guard the program holds full screen on the display itself,
// through a connection of its own, so a second copy still opens its window.
// The warning is for the copy that goes full screen: a second one says
// only that another copy holds it.
bool claimWithoutGuard()
{
    state.ownClaim = XOpenDisplay(nullptr);
    if (state.ownClaim != nullptr &&
        !claimFullScreen(state.ownClaim, DefaultScreen(state.ownClaim))) {
        releaseOwnClaim();
        return false;
    }
    std::fprintf(stderr,
                 "taravelle: the display-mode guard (%s) could not start: if the program ends "
                 "without putting the display mode back, nothing will\n",
                 modeGuardName);
    return true;
}

// While full screen: a guard that ended (killed, say) leaves the claim to
// the program's own connection, so that no second copy takes the switched
// mode for the desktop's; nothing puts the mode back any more should the
// program end without doing so.
void watchGuard(int)
{
    if (state.entered == Entered::nothing)
        return;
    if (!modeGuardEnded()) {
        glutTimerFunc(guardWatchMs, watchGuard, 0);
        return;
    }
    state.ownClaim = XOpenDisplay(nullptr);
    if (state.ownClaim != nullptr &&
        !claimFullScreen(state.ownClaim, DefaultScreen(state.ownClaim)))
        releaseOwnClaim();
    std::fprintf(stderr,
                 "taravelle: the display-mode guard (%s) ended: if the program ends without "
                 "putting the display mode back, nothing will\n",
                 modeGuardName);
}

// The kind this display calls for: a filled window on Xwayland, where the
// toolkit's game-mode window gets no keyboard; game mode everywhere else.
// Asked once, after the toolkit has opened the display.
FullScreenKind fullScreenKindOfDisplay()
{
    return displayIsXwayland() ? FullScreenKind::filledWindow : FullScreenKind::gameMode;
}

// Switches the display to `width` x `height` the `kind` way (game mode's:
// the user's monitor alone where there are several); a filled window
// needs the ordinary window open and current. False, with nothing
// left switched, when the switch fails or another copy holds full screen.
bool switchDisplayMode(FullScreenKind kind, int width, int height)
{
    const GuardClaim claim = startModeGuard(width, height);
    // The mode to go back to must stay the desktop's own: one copy at a time.
    if (claim == GuardClaim::busy || (claim == GuardClaim::unguarded && !claimWithoutGuard())) {
        sayAnotherCopyHoldsFullScreen();
        return false;
    }
    // Before the switch: a signal that comes while it is being made must
    // still find someone to give the mode back.
    restoreModeBeforeEnding();
    const Entered how = kind == FullScreenKind::filledWindow ? Entered::filledWindow
                        : severalMonitors()                  ? Entered::monitor
                                                             : Entered::gameMode;
    const bool switched = how == Entered::filledWindow ? fillWindow(width, height)
                          : how == Entered::monitor    ? enterMonitorMode(width, height)
                                                       : enterGameMode(width, height);
    if (!switched) {
        releaseModeGuard();
        releaseOwnClaim();
        return false;
    }
    state.entered = how;
    if (claim == GuardClaim::held)
        glutTimerFunc(guardWatchMs, watchGuard, 0);
    return true;
}

// Where full screen fills the ordinary window: opens it without a frame
// (mutter 48 frames X windows through an X client of its own, and Xwayland
// emulates 640x480 only for a window that is no other client's child),
// then switches with it open and current. When the switch fails, the
// program goes on in an ordinary window, framed: a new one, since mutter
// hides a mapped window whose frame comes back.
bool openFilledWindow(const Options& options, int width, int height)
{
    glutInitDisplayMode(static_cast<unsigned>(glutGet(GLUT_INIT_DISPLAY_MODE)) | GLUT_BORDERLESS);
    placeWindow(options);
    glutCreateWindow(programTitle);
    presentWindow(options);
    if (switchDisplayMode(FullScreenKind::filledWindow, width, height))
        return true;
    const int frameless = glutGetWindow();
    glutInitDisplayMode(static_cast<unsigned>(glutGet(GLUT_INIT_DISPLAY_MODE)) &
                        ~static_cast<unsigned>(GLUT_BORDERLESS));
    placeWindow(options);
    glutCreateWindow(programTitle);
    presentWindow(options);
    glutDestroyWindow(frameless);
    return false;
}
} // namespace

bool fullScreenFree()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return true; // the toolkit's connection reports it
    const bool claimed = fullScreenClaimed(display, DefaultScreen(display));
    XCloseDisplay(display);
    if (claimed)
        sayAnotherCopyHoldsFullScreen();
    return !claimed;
}

bool displayOffersMode(int /*width*/, int /*height*/, int /*depth*/)
{
    return true; // the toolkit's own test is silent here
}

// X11 keeps the server's depth: `depth` is the toolkit's to ignore.
bool enterFullScreen(const Options& options, int width, int height, int /*depth*/)
{
    if (fullScreenKindOfDisplay() == FullScreenKind::filledWindow)
        return openFilledWindow(options, width, height);
    if (!switchDisplayMode(FullScreenKind::gameMode, width, height))
        return false;
    // The toolkit stretches the game-mode window over the whole root
    // window, which a mode switch does not shrink: the view would then be
    // centred off the visible screen. Fit it to the mode. A switched
    // monitor's window has the mode's size already.
    if (state.entered == Entered::gameMode)
        glutReshapeWindow(width, height);
    presentWindow(options);
    return true;
}

void resetDisplayModeState()
{
    releaseOwnClaim();
    state = FullScreenState{};
}

void restoreDisplayMode()
{
    // The connection outlives the game-mode window and its context.
    Display* display = glXGetCurrentDisplay();
    if (state.entered == Entered::filledWindow) {
        glutLeaveFullScreen();
        if (display != nullptr)
            XF86VidModeSwitchToMode(display, DefaultScreen(display), &state.previousMode);
    } else if (state.entered == Entered::monitor) {
        if (display != nullptr) {
            XUngrabKeyboard(display, CurrentTime);
            XUngrabPointer(display, CurrentTime);
        }
        putMonitorBack();
    } else {
        glutLeaveGameMode();
    }
    state.entered = Entered::nothing;
    if (display != nullptr)
        XSync(display, False); // the mode is back before the program goes
    giveFocusBack();
}

// The toolkit waits for its pointer grab for ever once it has switched the
// mode, and never looks whether it got the keyboard. While it enters game
// mode, both wait out the time left; a pointer still held elsewhere then is
// reported had, so that the toolkit returns and the program leaves game
// mode at once. The toolkit's calls reach these before Xlib's.
int XGrabPointer(Display* display, Window window, Bool ownerEvents, unsigned int eventMask,
                 int pointerMode, int keyboardMode, Window confineTo, Cursor cursor, Time time)
{
    static const auto real = reinterpret_cast<decltype(&XGrabPointer)>(xlibsOwn("XGrabPointer"));
    int result;
    while ((result = real(display, window, ownerEvents, eventMask, pointerMode, keyboardMode,
                          confineTo, cursor, time)) != GrabSuccess &&
           state.toolkitGrabbing && !grabWaitOver())
        pauseBetweenLooks();
    // Only another client's grab is waited out; a window not yet viewable
    // is the toolkit's own to wait for.
    if (!state.toolkitGrabbing || (result != AlreadyGrabbed && result != GrabFrozen))
        return result;
    state.toolkitMissed = Input::pointer;
    return GrabSuccess;
}

int XGrabKeyboard(Display* display, Window window, Bool ownerEvents, int pointerMode,
                  int keyboardMode, Time time)
{
    static const auto real = reinterpret_cast<decltype(&XGrabKeyboard)>(xlibsOwn("XGrabKeyboard"));
    int result;
    while ((result = real(display, window, ownerEvents, pointerMode, keyboardMode, time)) !=
               GrabSuccess &&
           state.toolkitGrabbing && !grabWaitOver())
        pauseBetweenLooks();
    if (result != GrabSuccess && state.toolkitGrabbing && state.toolkitMissed == Input::none)
        state.toolkitMissed = Input::keyboard;
    return result;
}
