// The program's own application path, in this process, against a real X server of its own:
// ApplyWallpaper returns once the server has drawn the root window (the backend waits for it).

#include "bench/wallpaper_figure.h"

#include "bench/process.h"
#include "bench/program.h"
#include "core/state.h"
#include "settings/wallpaper.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

// A photo-like picture: smooth gradients with fine detail, so that the JPEG is of a camera's
// size (a flat picture would decode far faster than a photo).
std::string writePhoto(const std::string& directory)
{
    std::filesystem::create_directories(directory);
    QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(photo.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 255 / kPhotoWidth + (x ^ y) % 23) & 0xFF) << 16 |
                uint32_t((y * 255 / kPhotoHeight + (x * y) % 17) & 0xFF) << 8 |
                uint32_t(((x + y) * 97 / 1000 + x % 13) & 0xFF);
    }
    const std::string path = directory + "/PHOTO.JPG";
    if (!photo.save(QString::fromStdString(path), "JPEG", 90))
        throw std::runtime_error("cannot write " + path);
    return path;
}

void writeFilledPlacement(const std::string& windowsDirectory)
{
    std::ofstream winIni(std::filesystem::path(windowsDirectory) / "WIN.INI", std::ios::binary);
    winIni << "[Desktop]\nWallpaperStyle=10\nTileWallpaper=0\n";
    if (!winIni.flush())
        throw std::runtime_error("cannot write WIN.INI in " + windowsDirectory);
}

// The desktop of the run put back afterwards: the rest of the benchmark draws no wallpaper.
class X11Desktop {
public:
    explicit X11Desktop(const std::string& display)
    {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("MURALO_DESKTOP", "x11", 1);
    }
    ~X11Desktop()
    {
        unsetenv("DISPLAY");
        setenv("MURALO_DESKTOP", "none", 1);
    }
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;
};

}  // namespace

// 6000 / 2 x 4000 / 2 is the smallest of djpeg's scales that still covers 1920 x 1080.
std::optional<WallpaperFigure> MeasureFilledWallpaper(const std::string& workDirectory,
                                                      const std::string& windowsDirectory,
                                                      int rounds)
{
    const std::optional<std::string> djpeg = FindProgram("djpeg");
    std::string display;
    const std::unique_ptr<ChildProcess> server = StartXvfb("1920x1080x24", display);
    if (!djpeg || !server)
        return std::nullopt;
    const std::string photo = writePhoto(workDirectory + "/wallpaper");
    writeFilledPlacement(windowsDirectory);
    const X11Desktop desktop(display);
    SelectedPath = DosPathOf(photo);
    WallpaperFigure figure;
    figure.filled = RunPaired(
        [&] {
            if (!RunQuietly({*djpeg, "-scale", "1/2", "-outfile", "/dev/null", photo}))
                throw std::runtime_error("djpeg failed on " + photo);
        },
        [] {
            ApplyWallpaper();
            if (WallpaperApplied == 0)
                throw std::runtime_error("the wallpaper was refused");
        },
        rounds);
    ExpectNoMessageShown();
    return figure;
}

// Its cells as the other rows give theirs: min / median of the times, the floors, the ratios.
void AddWallpaperRow(Table& table, const std::string& workDirectory,
                     const std::string& windowsDirectory, int rounds)
{
    std::fprintf(stderr, "bench: wallpaper\n");
    const std::optional<WallpaperFigure> figure =
        MeasureFilledWallpaper(workDirectory, windowsDirectory, rounds);
    if (!figure)
        return;
    const Paired& filled = figure->filled;
    table.addRow({"choosing a 6000×4000 JPEG filled on a 1920×1080 screen, click to the root "
                  "painted (floor: djpeg -scale 1/2, one core)",
                  MinMedian(filled.times, Milliseconds), MinMedian(filled.floors, Milliseconds),
                  MinMedian(filled.ratios(), Ratio), "≤ 2 ×"});
}
