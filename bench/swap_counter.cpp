// Preloaded into a program under measurement: counts buffer swaps without
// changing the program. Every 50 ms, and at the first swap, it rewrites
// BENCH_COUNTER_FILE with one line: swaps, now and first-swap times in
// CLOCK_MONOTONIC nanoseconds. With BENCH_SPIN_NS=N it also spins N ns in
// every swap: a program made slower per frame on purpose, to show that the
// bench's limits catch such a regression. With BENCH_POSE_MS=N the toolkit's
// clock reads 0 until the first swap and N ever after: the cube turns once
// to its angles at N ms and stays there, so two programs started at
// different moments draw the very same frames.
#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {
int fd = -1;
long long swaps = 0;
long long firstSwap = 0;
long long lastWrite = 0;
long long spinNs = 0;
int poseMs = -1;

long long nowNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

__attribute__((constructor)) void openCounter()
{
    if (const char* path = std::getenv("BENCH_COUNTER_FILE"))
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (const char* spin = std::getenv("BENCH_SPIN_NS"))
        spinNs = std::atoll(spin);
    if (const char* pose = std::getenv("BENCH_POSE_MS"))
        poseMs = std::atoi(pose);
}

void writeCounter(long long now)
{
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%20lld %20lld %20lld\n", swaps, now, firstSwap);
    if (n > 0 && pwrite(fd, line, static_cast<size_t>(n), 0) < 0)
        fd = -1;
}
} // namespace

void glutSwapBuffers()
{
    static auto next = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    next();
    ++swaps;
    if (spinNs > 0) {
        const long long until = nowNs() + spinNs;
        while (nowNs() < until) {
        }
    }
    if (fd < 0)
        return;
    const long long now = nowNs();
    if (firstSwap == 0)
        firstSwap = now;
    if (swaps == 1 || now - lastWrite > 50000000LL) {
        lastWrite = now;
        writeCounter(now);
    }
}

int glutGet(GLenum query)
{
    static auto next = reinterpret_cast<int (*)(GLenum)>(dlsym(RTLD_NEXT, "glutGet"));
    if (query == GLUT_ELAPSED_TIME && poseMs >= 0)
        return swaps == 0 ? 0 : poseMs;
    return next(query);
}
