#pragma once
// The pictures the wallpaper, slide-show and near-limit rows choose: a camera's photo as JPEG,
// PNG and bitmap, copies of it for a slide show, and pictures near the program's pixel limit.

#include <string>
#include <vector>

struct WallpaperPictures {
    std::string jpeg;    // 6000 x 4000, quality 90, 4:2:0
    std::string png;     // 6000 x 4000, 24-bit
    std::string bitmap;  // 4000 x 3000, 24-bit
};

// Photo-like content (smooth gradients with fine detail), so that each file decodes as a
// camera's would: a flat picture would decode far faster than a photo.
WallpaperPictures WriteWallpaperPictures(const std::string& directory);

// count copies of a picture, SLIDE01.JPG and on, for a slide show over as many such pictures.
std::vector<std::string> WriteSlides(const std::string& directory, const std::string& picture,
                                     int count);

struct LimitPicture {
    std::string label;
    std::string path;
};

// A PNG of 1 x 60 000 000 pixels, one of 8000 x 8000 and a run-length bitmap of 1 x 2^26, each
// within the program's limit of 256 MiB of pixels.
std::vector<LimitPicture> WriteLimitPictures(const std::string& directory);
