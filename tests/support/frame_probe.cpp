// Preloaded into the real demo by tests: logs, for every frame, the last
// toolkit time the program read and the three angles it turned by, and can
// slow each frame down to change the frame rate.
//   TARAVELLE_PROBE_LOG=FILE       one line per frame: ms angleX angleY angleZ
//   TARAVELLE_PROBE_DELAY_MS=N     sleep N ms in every buffer swap
//   TARAVELLE_PROBE_FROZEN_MS=N    the toolkit's clock stands at N ms
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <time.h>

namespace {
int lastElapsed = 0;
float angles[3];
int rotations = 0;
FILE* logFile = nullptr;
long delayMs = 0;
bool frozen = false;
int frozenMs = 0;

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void openLog()
{
    if (const char* path = std::getenv("TARAVELLE_PROBE_LOG"))
        logFile = std::fopen(path, "w");
    if (const char* delay = std::getenv("TARAVELLE_PROBE_DELAY_MS"))
        delayMs = std::strtol(delay, nullptr, 10);
    if (const char* at = std::getenv("TARAVELLE_PROBE_FROZEN_MS")) {
        frozen = true;
        frozenMs = static_cast<int>(std::strtol(at, nullptr, 10));
    }
}
} // namespace

int glutGet(GLenum query)
{
    static auto next = real<int (*)(GLenum)>("glutGet");
    const int value = frozen && query == GLUT_ELAPSED_TIME ? frozenMs : next(query);
    if (query == GLUT_ELAPSED_TIME)
        lastElapsed = value;
    return value;
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    static auto next = real<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glRotatef");
    if (rotations < 3)
        angles[rotations++] = angle;
    next(angle, x, y, z);
}

void glutSwapBuffers()
{
    static auto next = real<void (*)()>("glutSwapBuffers");
    if (logFile != nullptr && rotations == 3) {
        std::fprintf(logFile, "%d %a %a %a\n", lastElapsed, static_cast<double>(angles[0]),
                     static_cast<double>(angles[1]), static_cast<double>(angles[2]));
        std::fflush(logFile);
    }
    rotations = 0;
    if (delayMs > 0) {
        struct timespec ts = {delayMs / 1000, (delayMs % 1000) * 1000000};
        nanosleep(&ts, nullptr);
    }
    next();
}
