/*
 * Counts the pixels of an image, or of a rectangle in it, that are not black, split by exact match
 * with a face colour.
 */
#include "colours.h"

Census census(const Image& img)
{
    return census(img, 0, 0, img.width, img.height);
}

Census census(const Image& img, int x0, int y0, int width, int height)
{
    Census c;
    // The rectangle must lie inside the image: nothing clips it.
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
