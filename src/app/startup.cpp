#include "app/startup.h"

#include <cstdio>

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "app/options.h"
#include "app/question.h"
#include "app/window.h"
#include "scene_state/scene_state.h"

namespace {
const int gameModeWidth = 640;                            // pixels
const int gameModeHeight = 480;                           // pixels
const int gameModeDepth = 16;                             // bits per pixel
FullScreenKind fullScreenKind = FullScreenKind::gameMode; // chosen once, on Yes
} // namespace

void setupFullScreen()
{
    fullScreen = startChoice == askAtStart ? askFullScreen() : startChoice == fullScreenAtStart;
    if (!fullScreen)
        return;

    char mode[16];
    std::snprintf(mode, sizeof mode, "%dx%d:%d", gameModeWidth, gameModeHeight, gameModeDepth);
    glutGameModeString(mode);

    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) {
        fullScreen = false; // silently fall back to the ordinary window
        return;
    }
    fullScreenKind = fullScreenKindOfDisplay();
    if (fullScreenKind == FullScreenKind::filledWindow) {
        // Switched once the window is open (fillWindowIfFullScreen), which
        // opens without a frame: mutter 48 frames X windows through an X
        // client of its own, and Xwayland emulates 640x480 only for a
        // window that is no other client's child.
        glutInitDisplayMode(static_cast<unsigned>(glutGet(GLUT_INIT_DISPLAY_MODE)) |
                            GLUT_BORDERLESS);
        return;
    }
    fullScreen = switchDisplayMode(fullScreenKind, gameModeWidth, gameModeHeight, gameModeDepth);
    // On X11 the toolkit stretches the game-mode window over the whole root
    // window, which a mode switch does not shrink: the view would then be
    // centred off the visible 640x480 screen. Fit it to the mode.
    if (fullScreen)
        glutReshapeWindow(gameModeWidth, gameModeHeight);
}

bool needsOrdinaryWindow()
{
    return !fullScreen || fullScreenKind == FullScreenKind::filledWindow;
}

void fillWindowIfFullScreen(bool sizeGiven)
{
    if (!fullScreen || fullScreenKind != FullScreenKind::filledWindow)
        return;
    fullScreen = switchDisplayMode(fullScreenKind, gameModeWidth, gameModeHeight, gameModeDepth);
    if (fullScreen)
        return;
    // It stays a window, framed: a new one, since mutter hides a mapped
    // window whose frame comes back.
    const int frameless = glutGetWindow();
    glutInitDisplayMode(static_cast<unsigned>(glutGet(GLUT_INIT_DISPLAY_MODE)) &
                        ~static_cast<unsigned>(GLUT_BORDERLESS));
    glutCreateWindow(programTitle);
    presentWindow(sizeGiven);
    glutDestroyWindow(frameless);
}

void setupRendering()
{
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    std::printf("\nTouches :\n");
    std::printf("\tESC - Quitter\n");
    std::printf("\t1 - Activation/Arret de l'antialiasing\n");
    std::printf("\t2 - Activation/Arret du mode filaire\n");
    std::fflush(stdout); // show the report at once, even through a pipe

    lastTime = glutGet(GLUT_ELAPSED_TIME);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}
