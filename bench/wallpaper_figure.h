#pragma once
// The wallpaper rows: choosing a 6000 x 4000 JPEG, a 6000 x 4000 PNG and a 4000 x 3000 bitmap,
// filled and centred on a 1920 x 1080 X screen, from the click's ApplyWallpaper to the root
// window painted, each beside its decoder's floor on one core and beside feh setting the same
// file the same way.

#include "bench/table.h"
#include "bench/wallpaper_pictures.h"

#include <memory>
#include <string>

class ChildProcess;

// An X server of 1920 x 1080 of the benchmark's own, the desktop of the program in this process
// while the object lives; the rest of the benchmark draws no wallpaper.
class BenchDesktop {
public:
    BenchDesktop();
    ~BenchDesktop();
    BenchDesktop(const BenchDesktop&) = delete;
    BenchDesktop& operator=(const BenchDesktop&) = delete;

    // False when Xvfb is not installed or did not start.
    bool usable() const { return server_ != nullptr; }
    const std::string& display() const { return display_; }

private:
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
};

// WIN.INI of the Windows directory with the placement: filled (WallpaperStyle=10) or centred.
enum class Placed { Filled, Centred };
void WritePlacement(const std::string& windowsDirectory, Placed placed);

// The rows; the program must be running (StartProgram) with windowsDirectory as its own. No
// row where Xvfb is not installed; no feh column where feh is not, no JPEG rows without djpeg.
void AddWallpaperRows(Table& table, const WallpaperPictures& pictures,
                      const std::string& windowsDirectory, int rounds);

// Nothing but choosing one of the pictures ("jpeg", "png" or "bitmap") count times, for perf
// record; the least and median time at the end.
void ProfileWallpaperChoices(const WallpaperPictures& pictures, const std::string& kind,
                             Placed placed, const std::string& windowsDirectory, int count);

// The peak memory of a child that chooses each picture filled and centred, beside the program
// on an empty directory. No rows where Xvfb is not installed.
void AddWallpaperMemoryRows(Table& table, const WallpaperPictures& pictures,
                            const std::string& workDirectory);
