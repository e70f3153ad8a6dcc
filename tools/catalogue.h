#pragma once
// The sample wallpapers the build writes: their file names, sizes and drawings, and the
// bitmap layout each is kept in, so that together they show every layout the program reads.

#include "platform/image/bitmap.h"
#include "tools/bmp_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// A tile repeats without a seam when the desktop tiles it; a picture fills a desktop alone.
enum class SampleUse { Tile, Picture };

struct SampleSpec {
    const char* fileName;  // upper case, 8.3
    Bitmap (*draw)(int width, int height);
    int width;
    int height;
    SampleUse use;
    std::variant<PaletteFormat, DirectFormat> format;
    BmpRowOrder order;
};

std::span<const SampleSpec> SampleCatalogue();

// The file for a drawing of the sample. Where the layout has a colour table, the drawing's
// own colours make it; nothing when they are more than it holds.
std::optional<std::vector<uint8_t>> EncodeSample(const SampleSpec& sample, const Bitmap& picture);
