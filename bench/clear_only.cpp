// Baseline for the frame rate: the same toolkit, display mode, window size
// and depth test as the demo, drawing nothing but the clear and the swap.
#include <GL/freeglut.h>

#include "baseline_window.h"

static void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

static void idle()
{
    glutPostRedisplay();
}

int main(int argc, char** argv)
{
    openBaselineWindow(&argc, argv, "bench clear-only");
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
    return 0;
}
