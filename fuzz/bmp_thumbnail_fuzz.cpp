// The streaming thumbnail decoder against the full decoder followed by the averaging
// stretch: the two must refuse the same files and, where they accept one, give the same
// thumbnail to the bit. The first two bytes choose the thumbnail's size (1 to 64 pixels each
// way); the rest is the file. The file reader goes through its own window and must agree too.

#include "fuzz/fuzz_support.h"
#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"

using fuzzsupport::require;

namespace {

constexpr int kMaxSide = 64;

// A few hundred bytes of run-length data may claim a picture of 2^26 pixels, and adding up
// rows that wide costs about a second each time here: beyond kMaxFuzzPixels a file is only
// parsed, so that the time goes to variety instead. Beyond kMaxReferencePixels the full
// decode that serves as the reference is skipped too.
constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 20;
constexpr uint64_t kMaxReferencePixels = uint64_t(1) << 18;

uint64_t claimedPixels(std::span<const uint8_t> bytes)
{
    ByteSource source(bytes);
    const std::optional<BmpLayout> layout = ReadBmpLayout(source);
    return layout ? uint64_t(layout->width) * uint64_t(layout->height) : 0;
}

bool sameBitmap(const Bitmap& a, const Bitmap& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

// One input: thumbnail from memory and from a file, and the reference where it is cheap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int targetWidth = 1 + data[0] % kMaxSide;
    const int targetHeight = 1 + data[1] % kMaxSide;
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    const uint64_t pixels = claimedPixels(bytes);
    if (pixels > kMaxFuzzPixels)
        return 0;

    const std::optional<Bitmap> thumbnail = DecodeBmpThumbnail(bytes, targetWidth, targetHeight);
    if (thumbnail) {
        require(thumbnail->width == targetWidth && thumbnail->height == targetHeight,
                "a thumbnail has the size asked for");
        require(thumbnail->pixels.size() == size_t(targetWidth) * size_t(targetHeight),
                "a thumbnail holds width x height pixels");
    }

    const fuzzsupport::MemoryFile file(bytes);
    const std::optional<Bitmap> loaded = LoadBmpThumbnail(file.path(), targetWidth, targetHeight);
    require(loaded.has_value() == thumbnail.has_value(), "file and memory agree on refusing");
    if (thumbnail)
        require(sameBitmap(*loaded, *thumbnail), "file and memory give the same thumbnail");

    if (pixels > kMaxReferencePixels)
        return 0;
    const std::optional<Bitmap> full = DecodeBmp(bytes);
    require(full.has_value() == thumbnail.has_value(),
            "thumbnail and full decode agree on refusing");
    if (full) {
        const Bitmap reference = StretchAverage(*full, targetWidth, targetHeight);
        require(sameBitmap(reference, *thumbnail), "thumbnail equals the stretched full decode");
    }
    return 0;
}
