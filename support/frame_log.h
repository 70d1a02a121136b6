// The frame probe's log (frame_probe.cpp, TARAVELLE_PROBE_LOG), read back.
#pragma once

#include <string>
#include <vector>

// One frame as the frame probe logs it: the toolkit time the program last
// read, in ms, and the three angles it turned the cube by.
struct Frame {
    int ms;
    double angle[3];
};
std::vector<Frame> readFrames(const std::string& probeLog);
