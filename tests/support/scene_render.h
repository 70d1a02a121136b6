// The program's own scene drawn in-process on the test's GL context, as the
// tests compare it with the real program's frames.
#pragma once

#include "scene/scene.h"
#include "support/image.h"

// The scene state, the port's full-screen state and the GL switches as at
// start-up: angles 0, smoothing and blending off, filled polygons, not full
// screen.
void resetScene();

// Draws one frame at `angles` in a `width` x `height` view with the
// program's own callbacks; returns it as read just before its swap.
const Image& renderScene(TurnAngles angles, int width, int height);
