// Scene state shared by start-up, the scene callbacks and the keyboard.
// Every variable lives for the whole run; all access is on the toolkit's
// single thread.
#ifndef TARAVELLE_SCENE_STATE_H
#define TARAVELLE_SCENE_STATE_H

#include <cstdint>

extern bool fullScreen;           // true while the display is switched to full screen
extern int lastTime;              // toolkit elapsed time at the last clock sample, ms
extern float angleX;              // turn about the X axis, degrees in [0, 360)
extern float angleY;              // turn about the Y axis, degrees in [0, 360)
extern float angleZ;              // turn about the Z axis, degrees in [0, 360)
extern bool antialiasing;         // point, line and polygon smoothing plus blending on
extern std::uint32_t polygonMode; // GL_FILL or GL_LINE, for front and back faces

// Every variable above as at start; for the in-process tests, each case of
// which starts from it.
void resetSceneState();

#endif
