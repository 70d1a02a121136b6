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
// Over all of `img`, or over the part at (x, y) of `width` x `height`.
Census census(const Image& img);
Census census(const Image& img, int x, int y, int width, int height);
