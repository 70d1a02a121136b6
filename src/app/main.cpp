// taravelle: a cube with six solid-coloured faces turning about three axes,
// at speeds tied to elapsed time, drawn with OpenGL 1.1 under GLUT.
//
// At start it asks whether to run full screen (640x480; 16 bits per pixel
// where the window system changes the depth) or in a 350x350 window, then
// prints the driver's strings and the keys (input/keys.h).
#include <GL/freeglut.h>

#include "app/options.h"
#include "app/startup.h"
#include "app/window.h"
#include "input/keys.h"
#include "scene/scene.h"
#include "scene_state/scene_state.h"

int main(int argc, char** argv)
{
    // Opens nothing; writes only --help, --version and a refusal.
    const Options options = readCommandLine(&argc, argv);
    prepareWindowSystem(options);
    refuseUnreachableDisplay();

    // The window's defaults go in before the toolkit reads -geometry; a
    // geometry it cannot read must not leave it a size of its own.
    glutInitWindowSize(defaultWindowSize, defaultWindowSize);
    glutInitWindowPosition(100, 100);
    glutInit(&argc, argv);
    letGoOfDisplay();
    if (!readGeometry(options.geometry).sized)
        glutInitWindowSize(defaultWindowSize, defaultWindowSize);
    refuseWindowsTheDriverCannotDraw(options);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);

    openWindow(options); // asks the question: full screen or the ordinary window
    setupRendering();

    glutDisplayFunc(renderFrame);
    glutIdleFunc(advanceRotation);
    glutReshapeFunc(resizeView);
    glutKeyboardFunc(handleKey);
    glutWindowStatusFunc(idleOnlyWhileShown);

    glutMainLoop();
    return 0;
}
