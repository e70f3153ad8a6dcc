#pragma once
// The screen: its size and resolution in twips, and the one screen-wide mouse pointer.

#include <cstdint>

enum class MousePointer : int16_t { Default = 0, Hourglass = 11 };

namespace Screen {
// The pointer is a single setting, not a count: the last call wins.
void setMousePointer(MousePointer pointer);
MousePointer mousePointer();

// Logical size of the primary screen in twips.
int width();
int height();
// 1440 / logical dots per inch (15 at 96 dpi).
int twipsPerPixelX();
int twipsPerPixelY();
}  // namespace Screen

// Test seam: the screen reports this size in pixels (0, 0 restores the real screen).
void SetScreenSizeForTesting(int widthPixels, int heightPixels);
