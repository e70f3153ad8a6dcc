#pragma once
// The wallpaper figure: choosing a 6000 x 4000 JPEG filled on a 1920 x 1080 X screen, from the
// click's ApplyWallpaper to the root window painted, beside djpeg's decode of the same file at
// the scale that covers the screen.

#include "bench/table.h"
#include "bench/timing.h"

#include <optional>
#include <string>

struct WallpaperFigure {
    Paired filled;  // ApplyWallpaper, WallpaperStyle=10; floor: djpeg -scale 1/2
};

// The program must be running (StartProgram); the Windows directory is the program's. Nothing
// when Xvfb or djpeg is not installed.
std::optional<WallpaperFigure> MeasureFilledWallpaper(const std::string& workDirectory,
                                                      const std::string& windowsDirectory,
                                                      int rounds);

// The figure's row, with the goal; none where Xvfb or djpeg is not installed.
void AddWallpaperRow(Table& table, const std::string& workDirectory,
                     const std::string& windowsDirectory, int rounds);
