// The monotonic clock in nanoseconds, as the frame probe stamps frames and
// the bench times start-up: one clock for both, so their times compare.
#pragma once

#include <time.h>

inline long long nowNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
