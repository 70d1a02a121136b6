// The hooked entry points, listed once: the shared file defines what each
// hook does (hooked::), each platform file how the program's calls reach it
// and how it reaches the real function (real::). The Windows build reads
// the GLUT and GLU ones from here to wrap them (tests/windows/CMakeLists.txt).
#pragma once

#include <GL/freeglut.h>
#include <GL/glu.h>

// X(library, result, name, parameters, arguments); library is GLUT for the
// toolkit, GL or GLU for the system's libraries.
#define TARAVELLE_HOOKS(X)                                                                         \
    X(GLUT, int, glutGet, (GLenum query), (query))                                                 \
    X(GLUT, void, glutPostRedisplay, (), ())                                                       \
    X(GLUT, void, glutSwapBuffers, (), ())                                                         \
    X(GLU, void, gluLookAt,                                                                        \
      (GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY,            \
       GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ),                                \
      (eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ))                                \
    X(GLU, void, gluPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),  \
      (fovy, aspect, zNear, zFar))                                                                 \
    X(GL, void, glEnable, (GLenum cap), (cap))                                                     \
    X(GL, void, glDisable, (GLenum cap), (cap))                                                    \
    X(GLUT, void, glutGameModeString, (const char* text), (text))                                  \
    X(GLUT, int, glutGameModeGet, (GLenum query), (query))                                         \
    X(GLUT, int, glutEnterGameMode, (), ())                                                        \
    X(GLUT, void, glutReshapeWindow, (int width, int height), (width, height))                     \
    X(GLUT, void, glutTimerFunc, (unsigned int ms, void (*callback)(int), int value),              \
      (ms, callback, value))

#define TARAVELLE_DECLARE_HOOK(library, result, name, parameters, arguments) result name parameters;
namespace hooked {
TARAVELLE_HOOKS(TARAVELLE_DECLARE_HOOK)
}
namespace real {
TARAVELLE_HOOKS(TARAVELLE_DECLARE_HOOK)
}
#undef TARAVELLE_DECLARE_HOOK
