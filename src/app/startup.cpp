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
const int gameModeDepth = 16;               // bits per pixel, where the window system changes it
StartChoice startChoice = StartChoice::ask; // the command line's, set by openWindow
} // namespace

void openWindow(const Options& options)
{
    startChoice = options.start;
    setupFullScreen(options);
    if (glutGetWindow() == 0) { // not full screen, and no window left by trying
        placeWindow(options);
        glutCreateWindow(programTitle);
        presentWindow(options);
    }
}

void setupFullScreen(const Options& options)
{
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
    fullScreen = enterFullScreen(options, gameModeWidth, gameModeHeight, gameModeDepth);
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
