#pragma once
// Pictures written in each format the program reads, for tests and fuzz seeds: PNG and JPEG by
// our own writers, the other formats by Debian's encoders (cwebp, cjxl, avifenc, heif-enc, ImageMagick's
// convert) from a PNG, run without a shell. Lossless wherever the format allows.

#include "platform/image/bitmap.h"

#include <optional>
#include <span>
#include <string>

enum class PictureKind {
    Bmp,
    Png,
    InterlacedPng,
    Jpeg,
    Webp,
    Jxl,
    Avif,
    Heic,
    Gif,
    Tiff,
    Svg,
    Svgz
};

struct PictureKindInfo {
    PictureKind kind;
    const char* name;       // for test rows
    const char* extension;  // lower case, without the dot
    bool lossless;          // false: JPEG, HEIC, and GIF beyond 256 colours
    bool keepsAlpha;
};

std::span<const PictureKindInfo> PictureKinds();
const PictureKindInfo& InfoOf(PictureKind kind);

// Writes the picture (words 0xAARRGGBB) in the format to path. SVG holds one rectangle per run
// of equal pixels in a row, so keep such pictures to a few large areas. An empty text when done,
// else what went wrong (a missing encoder names itself).
std::string WritePicture(const Bitmap& picture, PictureKind kind, const std::string& path);
