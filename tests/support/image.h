// Pixels as the tests compare them: 8-bit RGB, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const
    {
        return r == o.r && g == o.g && b == o.b;
    }
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // rows top to bottom
    Rgb at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y * width + x)];
    }
};
