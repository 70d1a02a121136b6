/*
 * Turns the probe's log into frames: the time on a "- MS" line waits in a list that the next full
 * line's frame takes over. Reading stops at the first malformed line and keeps the frames before
 * it.
 */
#include "frame_log.h"

#include <cstdlib>
#include <sstream>

#include "process.h"

std::vector<Frame> readFrames(const std::string& probeLog)
{
    std::vector<Frame> frames;
    std::istringstream in(readFile(probeLog));
    std::string line;
    std::vector<int> unshown;
    // A last line without its newline is still being written.
    while (std::getline(in, line) && !in.eof()) {
        std::istringstream fields(line);
        std::string first, a, b, c;
        if (!(fields >> first))
            break;
        if (first == "-") {
            int ms = 0;
            if (!(fields >> ms))
                break;
            unshown.push_back(ms);
            continue;
        }
        if (!(fields >> a >> b >> c))
            break;
        Frame f;
        f.ms = std::atoi(first.c_str());
        f.angle[0] = std::strtod(a.c_str(), nullptr);
        // strtod understands the hexadecimal floats that %a writes.
        f.angle[1] = std::strtod(b.c_str(), nullptr);
        f.angle[2] = std::strtod(c.c_str(), nullptr);
        // Leaves `unshown` empty for the next frame.
        f.unshown.swap(unshown);
        frames.push_back(f);
    }
    return frames;
}
