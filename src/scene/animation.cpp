#include "scene/scene.h"

#include <GL/freeglut.h>

#include "scene_state/scene_state.h"

namespace {
// Turning rates in degrees per millisecond, kept in extended precision so
// the step is formed there and rounded only when stored into an angle.
const long double rateX = 1.0L / 15.0L; // a full turn in 5.4 s
const long double rateY = 1.0L / 15.0L; // a full turn in 5.4 s
const long double rateZ = 1.0L / 10.0L; // a full turn in 3.6 s

// A turn of 360 degrees or more starts again from exactly 0; the excess
// is dropped, so a long pause snaps the angle back to 0.
float wrapped(float angle)
{
    return angle >= 360.0f ? 0.0f : angle;
}
} // namespace

TurnAngles turnedBy(TurnAngles from, int deltaMs)
{
    // Each sum is formed in extended precision and rounded once, when stored.
    TurnAngles to;
    to.x = wrapped(static_cast<float>(from.x + deltaMs * rateX));
    to.y = wrapped(static_cast<float>(from.y + deltaMs * rateY));
    to.z = wrapped(static_cast<float>(from.z + deltaMs * rateZ));
    return to;
}

void advanceRotation()
{
    const int now = glutGet(GLUT_ELAPSED_TIME);
    // Subtract as unsigned: the difference stays right when the toolkit's
    // millisecond count wraps past INT_MAX after about 24.8 days.
    const int delta =
        static_cast<int>(static_cast<unsigned>(now) - static_cast<unsigned>(lastTime));
    lastTime = now;

    const TurnAngles to = turnedBy({angleX, angleY, angleZ}, delta);
    angleX = to.x;
    angleY = to.y;
    angleZ = to.z;

    glutPostRedisplay();
}

namespace {
bool unseen = false;    // unmapped, iconified or fully covered, as the toolkit reports
bool minimised = false; // shown minimised, as the window manager says

void idleWhileSeen()
{
    // The first step after the window shows again covers the whole pause.
    glutIdleFunc(unseen || minimised ? nullptr : advanceRotation);
}
} // namespace

void idleOnlyWhileShown(int state)
{
    // The toolkit draws nothing into a fully covered window either: a step
    // taken then would go unseen, and the first frame shown would not be
    // the one that covers the pause.
    unseen = state == GLUT_HIDDEN || state == GLUT_FULLY_COVERED;
    idleWhileSeen();
}

void idleOnlyWhileNotMinimised(bool shownMinimised)
{
    minimised = shownMinimised;
    idleWhileSeen();
}
