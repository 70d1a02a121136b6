/*
 * Starts an Xvfb, points DISPLAY at it and opens a double-buffered toolkit window, whose GL
 * context lasts until TearDown.
 */
#include "gl_env.h"

#include <GL/freeglut.h>
#include <cstdlib>

#include "gl_hooks.h"

namespace {
std::unique_ptr<XServer> xserver;
}

XServer* GlEnvironment::server()
{
    return xserver.get();
}

void GlEnvironment::SetUp()
{
    std::string why;
    xserver = XServer::startXvfb(&why);
    ASSERT_TRUE(xserver) << why;
    setenv("DISPLAY", xserver->display().c_str(), 1);

    int argc = 1;
    char name[] = "taravelle-test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowSize, windowSize);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("taravelle in-process test");
}

void GlEnvironment::TearDown()
{
    glutDestroyWindow(glutGetWindow());
    glutExit();
    // The server goes last, as the toolkit still needs its connection while it closes the window
    // and exits.
    xserver.reset();
}
