#pragma once
// What the fuzz targets of the compressed formats check, one format each: its probe and its
// decoder agree on refusing and on the size; a picture is opaque, within the limit, and a
// thumbnail has the size asked for; the entry points by file and by memory agree with the
// format's own. The first two bytes choose the thumbnail's size (1 to 64 pixels each way), the
// third the background; the rest is the file.

#include "fuzz/fuzz_support.h"
#include "platform/image/codecs.h"
#include "platform/image/picture_file.h"

#include <QGuiApplication>

namespace picturefuzz {

using fuzzsupport::require;

constexpr int kMaxSide = 64;
// Decoding a picture costs time with its pixels; beyond this a file is only probed, so that
// the time goes to variety. The unit tests cover large claims.
constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 20;

using Probe = std::optional<ImageSize> (*)(std::span<const uint8_t>);
using Decode = std::optional<Bitmap> (*)(std::span<const uint8_t>, const DecodeGoal&);

inline bool opaque(const Bitmap& b)
{
    for (uint32_t p : b.pixels)
        if ((p >> 24) != 0xFF)
            return false;
    return true;
}

// Qt's image plugins and its painter want an application object; one without a display.
inline void ensureApplication()
{
    static QGuiApplication* application = [] {
        static int argc = 3;
        static char name[] = "fuzz", option[] = "-platform", platform[] = "offscreen";
        static char* argv[] = {name, option, platform, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

inline int run(const uint8_t* data, size_t size, ImageFormat format, Probe probe, Decode decode,
               bool exactThumbnail)
{
    if (size < 3)
        return 0;
    ensureApplication();
    const int width = 1 + data[0] % kMaxSide;
    const int height = 1 + data[1] % kMaxSide;
    const uint32_t background = 0xFF000000u | uint32_t(data[2]) * 0x010101u;
    const std::span<const uint8_t> bytes(data + 3, size - 3);

    const std::optional<ImageSize> size0 = probe(bytes);
    if (size0) {
        require(size0->width > 0 && size0->height > 0, "a probed size is positive");
        require(FitsBitmapLimit(size0->width, size0->height), "a probed size is within the limit");
    }
    if (!size0 || uint64_t(size0->width) * uint64_t(size0->height) > kMaxFuzzPixels)
        return 0;

    const std::optional<Bitmap> whole = decode(bytes, DecodeGoal{0, 0, background});
    if (whole) {
        require(whole->width == size0->width && whole->height == size0->height,
                "the picture has the probed size");
        require(whole->pixels.size() == size_t(whole->width) * size_t(whole->height),
                "the picture holds width x height pixels");
        require(opaque(*whole), "the picture is opaque");
    }
    const std::optional<Bitmap> thumbnail = decode(bytes, DecodeGoal{width, height, background});
    if (thumbnail) {
        require(thumbnail->width == width && thumbnail->height == height,
                "a thumbnail has the size asked for");
        require(thumbnail->pixels.size() == size_t(width) * size_t(height),
                "a thumbnail holds width x height pixels");
        require(opaque(*thumbnail), "the thumbnail is opaque");
    }
    if (exactThumbnail && whole && thumbnail)
        require(thumbnail->pixels == StretchAverage(*whole, width, height).pixels,
                "the thumbnail is the picture averaged");

    // The entry points by memory and by file, where the bytes are this format.
    if (RecogniseImageFormat(bytes.first(std::min(bytes.size(), kFormatHeadBytes))) != format)
        return 0;
    const std::optional<Bitmap> viaMemory = DecodeImageThumbnail(bytes, width, height, background);
    require(viaMemory.has_value() == thumbnail.has_value(), "the entry point agrees on refusing");
    if (viaMemory)
        require(viaMemory->pixels == thumbnail->pixels, "the entry point gives the same thumbnail");
    const fuzzsupport::MemoryFile file(bytes);
    const std::optional<ImageInfo> info = ReadImageInfo(file.path());
    require(info.has_value(), "a file whose bytes probe has its size read");
    require(info->width == size0->width && info->height == size0->height,
            "file and memory read the same size");
    const std::optional<Bitmap> viaFile =
        LoadImageThumbnail(file.path(), width, height, background);
    require(viaFile.has_value() == thumbnail.has_value(), "file and memory agree on refusing");
    if (viaFile)
        require(viaFile->pixels == thumbnail->pixels, "file and memory give the same thumbnail");
    return 0;
}

}  // namespace picturefuzz

// The application is made before the first input, so that it is not taken for a leak of one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    picturefuzz::ensureApplication();
    return 0;
}
