/*
 * Opens a double-buffered RGB window with a depth buffer, square at GlEnvironment::windowSize,
 * from a made-up command line holding only a program name.
 */
#include "gl_window.h"

#include <GL/freeglut.h>

#include "gl_env.h"

void createGlWindow()
{
    int argc = 1;
    char name[] = "taravelle-test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(GlEnvironment::windowSize, GlEnvironment::windowSize);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("taravelle in-process test");
}
