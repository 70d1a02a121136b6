// The program's icon for the window system, rendered from data/taravelle.svg
// at build time at the sizes task lists use.
#ifndef TARAVELLE_WINDOW_ICON_H
#define TARAVELLE_WINDOW_ICON_H

// For each size: width, height, then width x height pixels as 0xAARRGGBB,
// rows top to bottom (the layout of _NET_WM_ICON).
extern const unsigned long windowIcon[];
extern const unsigned long windowIconLength; // values in windowIcon

#endif
