#pragma once
// Sample wallpapers drawn as SVG documents: the text of each, written by code like the bitmaps.

#include <string>

// Mount Fuji at dawn over a sea of waves, width x height user units.
std::string FujiSvg(int width, int height);
