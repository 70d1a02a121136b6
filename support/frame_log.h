// The frame probe's log (frame_probe.cpp, TARAVELLE_PROBE_LOG), read back,
// and the clock it stamps frames with.
#pragma once

#include <string>
#include <time.h>
#include <vector>

// The monotonic clock in nanoseconds, as the frame probe stamps frames and
// the bench times start-up: one clock for both, so their times compare.
inline long long nowNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// One frame as the frame probe logs it: the toolkit time the program last
// read, in ms, and the three angles it turned the cube by; before it, the
// times the program read since the frame before that no frame showed (the
// steps it took unseen, oldest first).
struct Frame {
    int ms;
    double angle[3];
    std::vector<int> unshown;
};
std::vector<Frame> readFrames(const std::string& probeLog);
