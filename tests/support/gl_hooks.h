// Hooks around toolkit and GL entry points for in-process tests. The test
// executable defines these functions itself, so the program's own calls
// reach them first; each records what it saw and forwards to the real one
// unless the test has scripted it.
#pragma once

#include <GL/gl.h>
#include <vector>

#include "support/image.h"

namespace hooks {
// Elapsed time served to glutGet(GLUT_ELAPSED_TIME) while scripted.
extern bool scriptedClock;
extern int clockNow; // milliseconds

extern int redisplayRequests; // glutPostRedisplay calls
extern int swaps;             // glutSwapBuffers calls
extern Image lastFrame;       // back buffer read just before the latest swap

// The arguments of the latest gluPerspective call.
struct Perspective {
    double fovy, aspect, zNear, zFar;
};
extern Perspective lastPerspective;

// The nine arguments of the latest gluLookAt call: eye, centre, up.
extern double lastLookAt[9];

// glEnable and glDisable calls while recording: +cap for enable, -cap for
// disable.
extern bool recordCapabilities;
extern std::vector<long> capabilityCalls;

// Game mode, scripted: what glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)
// answers, whether glutEnterGameMode was called and with which string.
extern bool scriptedGameMode;
extern bool gameModePossible;
extern int gameModeEntered;
extern std::vector<char> gameModeString;
extern int reshapedWidth, reshapedHeight; // glutReshapeWindow while scripted
extern int timersArmed;                   // glutTimerFunc calls while scripted
} // namespace hooks
