// Pixels as the tests compare them: 8-bit RGB, rows top to bottom.
#pragma once

#include <algorithm>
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

// The part of `img` from (x, y), `width` x `height` pixels.
inline Image part(const Image& img, int x, int y, int width, int height)
{
    Image out;
    out.width = width;
    out.height = height;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column)
            out.pixels.push_back(img.at(column, row));
    }
    return out;
}

// A box of pixels, its edges included.
struct Box {
    int minX, minY, maxX, maxY;
};

// Smallest box around every pixel for which `wanted` is true; maxX is -1
// when there is none.
template <typename F> Box boxAround(const Image& img, F wanted)
{
    Box b{img.width, img.height, -1, -1};
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (wanted(img.at(x, y))) {
                b.minX = std::min(b.minX, x);
                b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
            }
        }
    }
    return b;
}

// Smallest box around every pixel that is not `background`.
inline Box boxAroundDrawn(const Image& img, Rgb background)
{
    return boxAround(img, [&](Rgb p) { return !(p == background); });
}
