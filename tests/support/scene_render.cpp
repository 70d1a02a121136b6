/*
 * Sets the scene's shared angles and view size, renders one frame and hands back what the swap
 * hook read.
 */
#include "scene_render.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/display_mode.h"
#include "gl_hooks.h"
#include "scene_state/scene_state.h"

void resetScene()
{
    resetSceneState();
    resetPortState();
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

const Image& renderScene(TurnAngles angles, int width, int height)
{
    angleX = angles.x;
    angleY = angles.y;
    angleZ = angles.z;
    resizeView(width, height);
    const int before = hooks::swaps;
    renderFrame();
    EXPECT_EQ(hooks::swaps, before + 1) << "one swap per frame";
    // The hook's own image, by reference: the next swap replaces it, so copy it to compare two
    // frames.
    return hooks::lastFrame;
}
