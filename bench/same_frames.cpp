// Baseline that draws the very same frames as the demo with the project's
// own scene code, in the same window, but asks nothing at start.
#include <GL/freeglut.h>

#include "baseline_window.h"

#include "app/startup.h"
#include "input/keys.h"
#include "scene/scene.h"

int main(int argc, char** argv)
{
    openBaselineWindow(&argc, argv, "bench same-frames");
    setupRendering();
    glutDisplayFunc(renderFrame);
    glutIdleFunc(advanceRotation);
    glutReshapeFunc(resizeView);
    glutKeyboardFunc(handleKey);
    glutMainLoop();
    return 0;
}
