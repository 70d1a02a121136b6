#include "input/keys.h"

#include <GL/freeglut.h>

#include "app/display_mode.h"
#include "app/exit_status.h"
#include "scene_state/scene_state.h"

namespace {
// Printed as Escape ends the program.
const char farewell[] = "\nAuteur: Dorvane Quillemet\n"
                        "https://dorvane-quillemet.example.org/\n";

// Smoothing of points, lines and polygons goes with blending, always
// switched together in this order. The blend function stays GL's default.
void setSmoothing(bool on)
{
    const GLenum caps[] = {GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_BLEND};
    for (GLenum cap : caps) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
}
} // namespace

void handleKey(unsigned char key, int /*x*/, int /*y*/)
{
    switch (key) {
    case keyEscape:
        endProgram(exitQuit, farewell);
    case keyAntialiasing:
        antialiasing = !antialiasing;
        setSmoothing(antialiasing);
        break;
    case keyWireframe:
        polygonMode = polygonMode == GL_FILL ? GL_LINE : GL_FILL;
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        break;
    default:
        break;
    }
}
