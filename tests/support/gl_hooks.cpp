#include "gl_hooks.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <cstring>
#include <dlfcn.h>

namespace hooks {
bool scriptedClock = false;
int clockNow = 0;
int redisplayRequests = 0;
int swaps = 0;
Image lastFrame;
Perspective lastPerspective = {0, 0, 0, 0};
bool recordCapabilities = false;
std::vector<long> capabilityCalls;
bool scriptedGameMode = false;
bool gameModePossible = false;
int gameModeEntered = 0;
std::vector<char> gameModeString;
int reshapedWidth = 0, reshapedHeight = 0;
int timersArmed = 0;
} // namespace hooks

namespace {
template <typename F> F real(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr)
        abort();
    return reinterpret_cast<F>(f);
}
} // namespace

int glutGet(GLenum query)
{
    if (query == GLUT_ELAPSED_TIME && hooks::scriptedClock)
        return hooks::clockNow;
    static auto next = real<int (*)(GLenum)>("glutGet");
    return next(query);
}

void glutPostRedisplay()
{
    ++hooks::redisplayRequests;
    static auto next = real<void (*)()>("glutPostRedisplay");
    next();
}

void glutSwapBuffers()
{
    ++hooks::swaps;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    std::vector<unsigned char> rgb(static_cast<size_t>(w * h * 3));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(viewport[0], viewport[1], w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Image& img = hooks::lastFrame;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y) { // GL rows run bottom to top
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[static_cast<size_t>(((h - 1 - y) * w + x) * 3)];
            img.pixels[static_cast<size_t>(y * w + x)] = {p[0], p[1], p[2]};
        }
    }
    static auto next = real<void (*)()>("glutSwapBuffers");
    next();
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    hooks::lastPerspective = {fovy, aspect, zNear, zFar};
    static auto next = real<void (*)(GLdouble, GLdouble, GLdouble, GLdouble)>("gluPerspective");
    next(fovy, aspect, zNear, zFar);
}

void glEnable(GLenum cap)
{
    if (hooks::recordCapabilities)
        hooks::capabilityCalls.push_back(static_cast<long>(cap));
    static auto next = real<void (*)(GLenum)>("glEnable");
    next(cap);
}

void glDisable(GLenum cap)
{
    if (hooks::recordCapabilities)
        hooks::capabilityCalls.push_back(-static_cast<long>(cap));
    static auto next = real<void (*)(GLenum)>("glDisable");
    next(cap);
}

void glutGameModeString(const char* text)
{
    if (hooks::scriptedGameMode) {
        hooks::gameModeString.assign(text, text + std::strlen(text) + 1);
        return;
    }
    static auto next = real<void (*)(const char*)>("glutGameModeString");
    next(text);
}

int glutGameModeGet(GLenum query)
{
    if (hooks::scriptedGameMode && query == GLUT_GAME_MODE_POSSIBLE)
        return hooks::gameModePossible ? 1 : 0;
    static auto next = real<int (*)(GLenum)>("glutGameModeGet");
    return next(query);
}

int glutEnterGameMode()
{
    if (hooks::scriptedGameMode) {
        ++hooks::gameModeEntered;
        return 1;
    }
    static auto next = real<int (*)()>("glutEnterGameMode");
    return next();
}

void glutReshapeWindow(int width, int height)
{
    if (hooks::scriptedGameMode) {
        hooks::reshapedWidth = width;
        hooks::reshapedHeight = height;
        return;
    }
    static auto next = real<void (*)(int, int)>("glutReshapeWindow");
    next(width, height);
}

void glutTimerFunc(unsigned int ms, void (*callback)(int), int value)
{
    if (hooks::scriptedGameMode) {
        ++hooks::timersArmed;
        return;
    }
    static auto next = real<void (*)(unsigned int, void (*)(int), int)>("glutTimerFunc");
    next(ms, callback, value);
}
