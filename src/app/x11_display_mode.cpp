// X11: the toolkit switches with XF86VidMode, so the mode is read back
// through it. On Xwayland full screen is the ordinary window made full
// screen, with the mode switched on the toolkit's own connection: Xwayland
// emulates mode switches per client, and Wayland compositors give the
// toolkit's game-mode window (override-redirect, pointer grabbed) no
// keyboard.
#include "app/display_mode.h"

#include <cstdio>
#include <ctime>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/extensions/xf86vmode.h>

#include "app/ending.h"
#include "app/linux_mode_guard.h"
#include "app/x11_xwayland.h"
#include "helper_protocol/helper_protocol.h"
#include "helper_protocol/x11_full_screen_claim.h"
#include "helper_protocol/x11_mode_line.h"

namespace {
const int grabWaitMs = 2000; // how long another client's pointer grab may delay full screen
const int grabPollMs = 50;

enum class Entered { nothing, gameMode, filledWindow };
Entered entered = Entered::nothing; // what restoreDisplayMode undoes
XF86VidModeModeInfo previousMode;   // a filled window's mode to switch back to
Display* ownClaim = nullptr;        // holds full screen where no guard does
Window focusBefore = None;          // the keyboard's window before game mode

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

// Whether the program can have the pointer, waiting up to grabWaitMs for
// another client's grab to go (an open menu, a screenshot tool picking a
// window). The toolkit retries its own grab for as long as one holds,
// after it has switched the mode: the screen would stay black. On the same
// connection, notes who has the keyboard, for giveFocusBack.
bool pointerFree()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return true; // the toolkit's connection reports it
    const Window root = DefaultRootWindow(display);
    bool free = false;
    for (int waited = 0;; waited += grabPollMs) {
        free = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                            CurrentTime) == GrabSuccess;
        if (free || waited >= grabWaitMs)
            break;
        const timespec pause = {0, grabPollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (free)
        XUngrabPointer(display, CurrentTime);
    int revert = 0;
    XGetInputFocus(display, &focusBefore, &revert);
    XCloseDisplay(display);
    return free;
}

int ignoreError(Display*, XErrorEvent*)
{
    return 0; // the window that had the focus may be gone by now
}

// The game-mode window takes the keyboard focus and leaves none behind: the
// window that had it before (the terminal, often) has it again, where no
// window manager gives it back.
void giveFocusBack()
{
    if (focusBefore == None || focusBefore == PointerRoot)
        return;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XSync(display, False);
    const auto toolkitHandler = XSetErrorHandler(ignoreError);
    XSetInputFocus(display, focusBefore, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(toolkitHandler);
    XCloseDisplay(display);
    focusBefore = None;
}

bool enterGameMode(int width, int height)
{
    if (!pointerFree()) {
        std::fprintf(stderr, "taravelle: another program holds the pointer; opening the window "
                             "instead of full screen\n");
        return false;
    }
    if (glutEnterGameMode() && displayShows(width, height))
        return true;
    glutLeaveGameMode(); // the switch failed after all
    giveFocusBack();
    return false;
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
    const int screen = DefaultScreen(display);
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!XF86VidModeGetAllModeLines(display, screen, &count, &modes))
        return false;
    bool switched = false;
    for (int i = 0; i < count && !switched; ++i) {
        if (modes[i]->hdisplay != width || modes[i]->vdisplay != height)
            continue;
        previousMode = *modes[0]; // the first one listed is the current mode
        switched = XF86VidModeSwitchToMode(display, screen, modes[i]);
    }
    XFree(modes);
    XSync(display, False);
    if (!switched || !displayShows(width, height))
        return false;
    glutFullScreen();
    return true;
}

void releaseOwnClaim()
{
    if (ownClaim != nullptr)
        XCloseDisplay(ownClaim);
    ownClaim = nullptr;
}

// Without a guard the program holds full screen on the display itself,
// through a connection of its own, so a second copy still opens its window.
bool claimWithoutGuard()
{
    std::fprintf(stderr,
                 "taravelle: the display-mode guard (%s) could not start: if the program ends "
                 "without putting the display mode back, nothing will\n",
                 modeGuardName);
    ownClaim = XOpenDisplay(nullptr);
    if (ownClaim == nullptr || claimFullScreen(ownClaim, DefaultScreen(ownClaim)))
        return true;
    releaseOwnClaim();
    return false;
}
} // namespace

FullScreenKind fullScreenKindOfDisplay()
{
    return displayIsXwayland() ? FullScreenKind::filledWindow : FullScreenKind::gameMode;
}

bool switchDisplayMode(FullScreenKind kind, int width, int height, int /*depth*/)
{
    const GuardClaim claim = startModeGuard(width, height);
    // The mode to go back to must stay the desktop's own: one copy at a time.
    if (claim == GuardClaim::busy || (claim == GuardClaim::unguarded && !claimWithoutGuard())) {
        std::fprintf(stderr, "taravelle: another copy holds full screen on this display; opening "
                             "the window\n");
        return false;
    }
    // Before the switch: a signal that comes while it is being made must
    // still find someone to give the mode back.
    restoreModeBeforeEnding();
    const bool switched =
        kind == FullScreenKind::gameMode ? enterGameMode(width, height) : fillWindow(width, height);
    if (!switched) {
        releaseModeGuard();
        releaseOwnClaim();
        return false;
    }
    entered = kind == FullScreenKind::gameMode ? Entered::gameMode : Entered::filledWindow;
    return true;
}

void restoreDisplayMode()
{
    // The connection outlives the game-mode window and its context.
    Display* display = glXGetCurrentDisplay();
    if (entered == Entered::filledWindow) {
        glutLeaveFullScreen();
        if (display != nullptr)
            XF86VidModeSwitchToMode(display, DefaultScreen(display), &previousMode);
    } else {
        glutLeaveGameMode();
    }
    entered = Entered::nothing;
    if (display != nullptr)
        XSync(display, False); // the mode is back before the program goes
    giveFocusBack();
}
