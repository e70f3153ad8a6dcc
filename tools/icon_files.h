#pragma once
// The program's icon as files: a 16-colour bitmap of the window icon, and PNG files in the
// sizes of the desktop's hicolor icon theme.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::array<int, 6> kThemeIconSizes{16, 32, 48, 64, 128, 256};

// The window icon as a 4-bit bitmap whose colour table is the VGA palette in its usual order.
std::vector<uint8_t> EncodeWindowIconBmp();

// Where an icon of the theme goes below the output directory: icons/hicolor/NxN/apps/muralo.png.
std::string ThemeIconPath(int size);
