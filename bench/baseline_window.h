// The window a baseline draws in: the toolkit set up as the demo sets it
// up, and the demo's own 350x350 window at (100, 100).
#pragma once

#include <GL/freeglut.h>

inline void openBaselineWindow(int* argc, char** argv, const char* title)
{
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(350, 350);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(title);
}
