/*
 * Turns the probe's log into frames, dropping an incomplete last one.
 */
#include "frame_log.h"

#include <cstdlib>
#include <sstream>

#include "process.h"

std::vector<Frame> readFrames(const std::string& probeLog)
{
    std::vector<Frame> frames;
    std::istringstream in(readFile(probeLog));
    std::string a, b, c;
    Frame f;
    while (in >> f.ms >> a >> b >> c) {
        // The angles are hexadecimal floats, which strtod reads but stream extraction may not.
        f.angle[0] = std::strtod(a.c_str(), nullptr);
        f.angle[1] = std::strtod(b.c_str(), nullptr);
        f.angle[2] = std::strtod(c.c_str(), nullptr);
        frames.push_back(f);
    }
    return frames;
}
