/*
 * Defines the shared scene variables and restores them; each start value stands twice here, and
 * the two must agree.
 */
#include "scene_state/scene_state.h"

#include <GL/gl.h>

bool fullScreen = false;
int lastTime = 0;
float angleX = 0.0f;
float angleY = 0.0f;
float angleZ = 0.0f;
bool antialiasing = false;
std::uint32_t polygonMode = GL_FILL;

void resetSceneState()
{
    fullScreen = false;
    lastTime = 0;
    angleX = angleY = angleZ = 0.0f;
    antialiasing = false;
    polygonMode = GL_FILL;
}
