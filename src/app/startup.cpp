#include "app/startup.h"

#include <cstdio>

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "app/options.h"
#include "app/question.h"
#include "app/window.h"
#include "input/keys.h"
#include "scene_state/scene_state.h"

namespace {
const int gameModeWidth = 640;              // pixels
const int gameModeHeight = 480;             // pixels
const int gameModeDepth = 16;               // bits per pixel
StartChoice startChoice = StartChoice::ask; // the command line's, set by openWindow
bool fillOnceOpen = false;                  // Yes where full screen is the ordinary window filled

// Where full screen fills the ordinary window: switches with it open and
// current; when the switch fails, the program goes on in an ordinary
// window, framed: a new one, since mutter hides a mapped window whose
// frame comes back.
bool fillWindow(const Options& options)
{
    if (switchDisplayMode(FullScreenKind::filledWindow, gameModeWidth, gameModeHeight,
                          gameModeDepth))
        return true;
    const int frameless = glutGetWindow();
    glutInitDisplayMode(static_cast<unsigned>(glutGet(GLUT_INIT_DISPLAY_MODE)) &
                        ~static_cast<unsigned>(GLUT_BORDERLESS));
    glutCreateWindow(programTitle);
    presentWindow(options);
    glutDestroyWindow(frameless);
    return false;
}
} // namespace

void openWindow(const Options& options)
{
    startChoice = options.start;
    setupFullScreen();
    if (!fullScreen) // no game mode: the ordinary window, frameless if it is to be filled
        glutCreateWindow(programTitle);
    presentWindow(options);
    if (fillOnceOpen)
        fullScreen = fillWindow(options);
}

void setupFullScreen()
{
    fillOnceOpen = false;
    fullScreen = false;
    // While another copy is full screen, no question: it would show under
    // that copy's window, and the answer would go there.
    if (startChoice == StartChoice::window || !fullScreenFree())
        return;
    fullScreen = startChoice == StartChoice::fullScreen || askFullScreen();
    if (!fullScreen)
        return;

    char mode[16];
    std::snprintf(mode, sizeof mode, "%dx%d:%d", gameModeWidth, gameModeHeight, gameModeDepth);
    glutGameModeString(mode);

    if (!displayOffersMode(gameModeWidth, gameModeHeight, gameModeDepth) ||
        !glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) {
        fullScreen = false; // silently fall back to the ordinary window
        return;
    }
    if (fullScreenKindOfDisplay() == FullScreenKind::filledWindow) {
        // Switched once the window is open (openWindow), which opens
        // without a frame: mutter 48 frames X windows through an X client
        // of its own, and Xwayland emulates 640x480 only for a window that
        // is no other client's child.
        glutInitDisplayMode(static_cast<unsigned>(glutGet(GLUT_INIT_DISPLAY_MODE)) |
                            GLUT_BORDERLESS);
        fullScreen = false;
        fillOnceOpen = true;
        return;
    }
    fullScreen =
        switchDisplayMode(FullScreenKind::gameMode, gameModeWidth, gameModeHeight, gameModeDepth);
    // On X11 the toolkit stretches the game-mode window over the whole root
    // window, which a mode switch does not shrink: the view would then be
    // centred off the visible 640x480 screen. Fit it to the mode.
    if (fullScreen)
        glutReshapeWindow(gameModeWidth, gameModeHeight);
}

void setupRendering()
{
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    std::printf("%s", keyLegendHeading);
    for (const KeyCommand& command : keyCommands)
        std::printf("%s", command.legend);
    std::fflush(stdout); // show the report at once, even through a pipe

    lastTime = glutGet(GLUT_ELAPSED_TIME);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}
