// taravelle: a cube with six solid-coloured faces turning about three axes,
// at speeds tied to elapsed time, drawn with OpenGL 1.1 under GLUT.
//
// At start it asks whether to run full screen (640x480, 16 bits per pixel)
// or in a 350x350 window, then prints the driver's strings and the keys:
//   Escape  quit
//   1       antialiasing on/off
//   2       wireframe on/off
#include <GL/freeglut.h>

#include "app/options.h"
#include "app/platform.h"
#include "app/startup.h"
#include "input/keys.h"
#include "scene/scene.h"
#include "scene_state/scene_state.h"

int main(int argc, char** argv)
{
    prepareProcess();
    readCommandLine(argc, argv);

    // The window's defaults go in before the toolkit reads -geometry; a
    // geometry without a size must not leave it one of its own.
    const int windowSize = 350; // pixels, width and height
    glutInitWindowSize(windowSize, windowSize);
    glutInitWindowPosition(100, 100);
    glutInit(&argc, argv);
    if (!geometryGivesSize(geometry))
        glutInitWindowSize(windowSize, windowSize);
    readOwnOptions(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);

    setupFullScreen();
    if (!fullScreen || fullScreenInWindow()) {
        glutCreateWindow(programTitle);
        describeWindow();
    }
    settleWindow(geometryGivesSize(geometry));
    enterFullScreenInWindow();

    setupRendering();

    glutDisplayFunc(renderFrame);
    glutIdleFunc(advanceRotation);
    glutReshapeFunc(resizeView);
    glutKeyboardFunc(handleKey);
    glutWindowStatusFunc(windowStatusChanged);

    glutMainLoop();
    return 0;
}
