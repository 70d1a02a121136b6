#include "scene/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {
const double fieldOfView = 45.0; // vertical, degrees
const float nearPlane = 0.1f;    // kept single precision, widened when passed
const double farPlane = 20.0;
} // namespace

void resizeView(int width, int height)
{
    if (height == 0)
        height = 1; // a minimised window must not divide by zero

    glViewport(0, 0, width, height);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, static_cast<double>(width) / height, nearPlane, farPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
