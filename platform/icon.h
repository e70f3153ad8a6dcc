#pragma once
// The program's icon, drawn by code: Mount Fuji at sunrise over a sea of seigaiha waves, in a
// gilt frame. No window system here, so that the drawing is tested on its own.

#include "platform/image/bitmap.h"

#include <array>
#include <cstdint>

// The size of the icon every window carries. At this size the icon keeps to the 16 colours of
// the standard VGA palette, like the icon of a Windows 3.1 program.
constexpr int kProgramIconSize = 32;

// The 16 standard VGA colours in their usual order (black, maroon, green, olive, navy, purple,
// teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white), as 0xFFRRGGBB.
extern const std::array<uint32_t, 16> kVgaColours;

// The icon at size x size pixels: at kProgramIconSize in the VGA colours with hard edges, at
// any other size in full colour, smoothed. Sizes below 1 give an empty bitmap.
Bitmap DrawProgramIcon(int size);
// The icon every window carries, on pixels x pixels device pixels: at kProgramIconSize it is
// DrawProgramIcon(kProgramIconSize); on a screen with finer pixels (64 at a device-pixel ratio
// of 2) the same scene, colours and line widths, its edges as fine as those pixels, where the
// 32-pixel icon enlarged would show each of its pixels as a block.
Bitmap DrawWindowIcon(int pixels);
