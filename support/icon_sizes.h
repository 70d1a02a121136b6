// Pixels, width and height, of each size the icon is rendered at for the
// window and the theme: the build's own list (TARAVELLE_ICON_SIZES in
// CMakeLists.txt), smallest first.
#pragma once

inline constexpr int iconSizes[] = {TARAVELLE_ICON_SIZES};
