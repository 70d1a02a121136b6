/*
 * Stands between the calling code and the toolkit and GL: a hooked function notes its call in the
 * variables of namespace hooks, or answers from them, and otherwise passes it on through real.
 * With scriptedGameMode set, mode strings, entry, reshapes and timers stop here, so no real mode
 * switch happens. Nothing here resets counters or records, so a test has to clear them or compare
 * with earlier values.
 */
#include "gl_hooks.h"
#include "gl_hooks_platform.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <algorithm>
#include <cstring>

namespace hooks {
bool scriptedClock = false;
int clockNow = 0;
int redisplayRequests = 0;
int swaps = 0;
Image lastFrame;
Perspective lastPerspective = {0, 0, 0, 0};
double lastLookAt[9] = {};
bool recordCapabilities = false;
// In call order: an enable adds the capability's value, a disable its negative.
std::vector<long> capabilityCalls;
bool scriptedGameMode = false;
bool gameModePossible = false;
int gameModeEntered = 0;
std::vector<char> gameModeString;
int reshapedWidth = 0, reshapedHeight = 0;
int timersArmed = 0;
} // namespace hooks

int hooked::glutGet(GLenum query)
{
    // Scripted time stands still until clockNow is changed.
    if (query == GLUT_ELAPSED_TIME && hooks::scriptedClock)
        return hooks::clockNow;
    return real::glutGet(query);
}

void hooked::glutPostRedisplay()
{
    ++hooks::redisplayRequests;
    real::glutPostRedisplay();
}

void hooked::glutSwapBuffers()
{
    ++hooks::swaps;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    std::vector<unsigned char> rgb(static_cast<size_t>(w * h * 3));
    // The default alignment of 4 pads rows: at w = 350 a row's 1050 bytes would take 1052 and the
    // read would overrun rgb.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame is read before the real swap, which leaves the back buffer undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(viewport[0], viewport[1], w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Image& img = hooks::lastFrame;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) { // GL rows run bottom to top
        for (int x = 0; x < w; ++x) {
            // With h = 3, image row 0 takes GL row 2, the top one.
            const unsigned char* p = &rgb[static_cast<size_t>(((h - 1 - y) * w + x) * 3)];
            img.pixels[static_cast<size_t>(y * w + x)] = {p[0], p[1], p[2]};
        }
    }
    real::glutSwapBuffers();
}

void hooked::gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX,
                       GLdouble centreY, GLdouble centreZ, GLdouble upX, GLdouble upY, GLdouble upZ)
{
    const double args[9] = {eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ};
    std::copy(args, args + 9, hooks::lastLookAt);
    real::gluLookAt(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ);
}

void hooked::gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    hooks::lastPerspective = {fovy, aspect, zNear, zFar};
    real::gluPerspective(fovy, aspect, zNear, zFar);
}

void hooked::glEnable(GLenum cap)
{
    if (hooks::recordCapabilities)
        hooks::capabilityCalls.push_back(static_cast<long>(cap));
    real::glEnable(cap);
}

void hooked::glDisable(GLenum cap)
{
    if (hooks::recordCapabilities)
        hooks::capabilityCalls.push_back(-static_cast<long>(cap));
    real::glDisable(cap);
}

void hooked::glutGameModeString(const char* text)
{
    if (hooks::scriptedGameMode) {
        // The + 1 keeps the terminating NUL, so data() reads as a C string.
        hooks::gameModeString.assign(text, text + std::strlen(text) + 1);
        return;
    }
    real::glutGameModeString(text);
}

int hooked::glutGameModeGet(GLenum query)
{
    // Other queries still get the toolkit's own state, which a scripted entry does not change.
    if (hooks::scriptedGameMode && query == GLUT_GAME_MODE_POSSIBLE)
        return hooks::gameModePossible ? 1 : 0;
    return real::glutGameModeGet(query);
}

int hooked::glutEnterGameMode()
{
    if (hooks::scriptedGameMode) {
        ++hooks::gameModeEntered;
        return 1;
    }
    return real::glutEnterGameMode();
}

void hooked::glutReshapeWindow(int width, int height)
{
    if (hooks::scriptedGameMode) {
        hooks::reshapedWidth = width;
        hooks::reshapedHeight = height;
        return;
    }
    real::glutReshapeWindow(width, height);
}

void hooked::glutTimerFunc(unsigned int ms, void (*callback)(int), int value)
{
    if (hooks::scriptedGameMode) {
        // The callback is dropped and only counted, so it never runs from here.
        ++hooks::timersArmed;
        return;
    }
    real::glutTimerFunc(ms, callback, value);
}
