// Preloaded into a real program (the demo, or a bench baseline) by the tests
// and the bench: watches its frames without changing what it draws, and can
// hold its clock or slow its frames on purpose.
//   TARAVELLE_PROBE_LOG=FILE      one line per frame, once it is swapped: the
//                                 last toolkit time the program read (ms) and
//                                 the three angles it turned by, as
//                                 hexadecimal floats; and "- MS" for a time
//                                 read that no frame followed (a step taken,
//                                 never shown)
//   TARAVELLE_PROBE_COUNTER=FILE  rewritten at every swap, so that it is whole
//                                 however the program ends: swaps, that swap's
//                                 and the first swap's times, in
//                                 CLOCK_MONOTONIC nanoseconds
//   TARAVELLE_PROBE_POSE_MS=N     the toolkit's clock reads 0 until the first
//                                 swap and N ever after: the cube turns once to
//                                 its angles at N ms and stays there, so two
//                                 programs started apart draw the same frames
//   TARAVELLE_PROBE_DELAY_MS=N    sleeps N ms in every swap (fewer frames)
//   TARAVELLE_PROBE_SPIN_NS=N     spins N ns in every swap (more work per frame)
//   TARAVELLE_PROBE_HANG=N        the Nth swap (1 for the first), once counted,
//                                 never returns (a driver waiting for ever),
//                                 signals or not
//   TARAVELLE_PROBE_HANG_UNTIL=F  with it, returns once file F exists
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "frame_log.h"

namespace {
FILE* logFile = nullptr;
int counterFd = -1;
int poseMs = -1;
long delayMs = 0;
long long spinNs = 0;
long long hangAt = 0;            // the swap that never returns; 0 for none
const char* hangUntil = nullptr; // a file whose making ends the hang

int lastElapsed = 0;
bool elapsedUnshown = false; // no frame since the program last read the time
float angles[3];
int rotations = 0;
long long swaps = 0;
long long firstSwap = 0;

template <typename F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void readSettings()
{
    if (const char* path = std::getenv("TARAVELLE_PROBE_LOG"))
        logFile = std::fopen(path, "w");
    if (const char* path = std::getenv("TARAVELLE_PROBE_COUNTER"))
        counterFd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (const char* pose = std::getenv("TARAVELLE_PROBE_POSE_MS"))
        poseMs = std::atoi(pose);
    if (const char* delay = std::getenv("TARAVELLE_PROBE_DELAY_MS"))
        delayMs = std::strtol(delay, nullptr, 10);
    if (const char* spin = std::getenv("TARAVELLE_PROBE_SPIN_NS"))
        spinNs = std::atoll(spin);
    if (const char* at = std::getenv("TARAVELLE_PROBE_HANG"))
        hangAt = std::atoll(at);
    hangUntil = std::getenv("TARAVELLE_PROBE_HANG_UNTIL");
}

void logFrame()
{
    if (logFile != nullptr && rotations == 3) {
        std::fprintf(logFile, "%d %a %a %a\n", lastElapsed, static_cast<double>(angles[0]),
                     static_cast<double>(angles[1]), static_cast<double>(angles[2]));
        std::fflush(logFile);
        elapsedUnshown = false;
    }
    rotations = 0;
}

void countSwap()
{
    ++swaps;
    if (counterFd < 0)
        return;
    const long long now = nowNs();
    if (firstSwap == 0)
        firstSwap = now;
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%20lld %20lld %20lld\n", swaps, now, firstSwap);
    if (n > 0 && pwrite(counterFd, line, static_cast<size_t>(n), 0) < 0)
        counterFd = -1;
}
} // namespace

int glutGet(GLenum query)
{
    static auto next = real<int (*)(GLenum)>("glutGet");
    if (query != GLUT_ELAPSED_TIME)
        return next(query);
    if (logFile != nullptr && elapsedUnshown) {
        std::fprintf(logFile, "- %d\n", lastElapsed);
        std::fflush(logFile);
    }
    elapsedUnshown = true;
    lastElapsed = poseMs < 0 ? next(query) : swaps == 0 ? 0 : poseMs;
    return lastElapsed;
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
    if (delayMs > 0) {
        struct timespec ts = {delayMs / 1000, (delayMs % 1000) * 1000000};
        nanosleep(&ts, nullptr);
    }
    next();
    if (spinNs > 0) {
        const long long until = nowNs() + spinNs;
        while (nowNs() < until) {
        }
    }
    countSwap(); // ahead of the log: a frame logged is a swap counted
    logFrame();
    if (swaps != hangAt)
        return;
    while (hangUntil == nullptr)
        pause();
    while (access(hangUntil, F_OK) != 0) {
        const struct timespec ts = {0, 2000000};
        nanosleep(&ts, nullptr);
    }
}
