// The cube's colours as the tests look for them in frames: black behind
// it, and each face's own solid colour.
#pragma once

#include "image.h"

inline constexpr Rgb black = {0, 0, 0};
inline constexpr Rgb cyan = {0, 255, 255};
inline constexpr Rgb green = {0, 255, 0};
inline constexpr Rgb red = {255, 0, 0};
inline constexpr Rgb blue = {0, 0, 255};
inline constexpr Rgb magenta = {255, 0, 255};
inline constexpr Rgb yellow = {255, 255, 0};
inline constexpr Rgb faceColours[6] = {cyan, green, red, blue, magenta, yellow};

// Pixels in the faces' own colours, and those of any colour but black.
struct Census {
    int faces = 0, other = 0;
};
// Over the part of `img` at (x0, y0) of `width` x `height`, or over all of it.
inline Census census(const Image& img, int x0, int y0, int width, int height)
{
    Census c;
    for (int y = y0; y < y0 + height; ++y) {
        for (int x = x0; x < x0 + width; ++x) {
            const Rgb p = img.at(x, y);
            if (p == black)
                continue;
            bool face = false;
            for (const Rgb& f : faceColours)
                face = face || p == f;
            face ? ++c.faces : ++c.other;
        }
    }
    return c;
}
inline Census census(const Image& img)
{
    return census(img, 0, 0, img.width, img.height);
}
