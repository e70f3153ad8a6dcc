// The full bitmap decoder on arbitrary bytes: whatever it accepts is a well-formed opaque
// picture within the size limit, and the file reader, which goes through its own bounded
// window, gives the same picture as the decoder over memory. Files that claim more pixels
// than kMaxFuzzPixels are only parsed: a tiny run-length file may claim 256 MiB of picture,
// and filling that on every such input would leave little time for anything else (the
// thumbnail target decodes those claims in full, without holding the picture).

#include "fuzz/fuzz_support.h"
#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"

#include <algorithm>

using fuzzsupport::require;

namespace {

constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 18;

void checkWellFormed(const Bitmap& bitmap)
{
    require(bitmap.width > 0 && bitmap.height > 0, "a decoded picture has a size");
    require(uint64_t(bitmap.width) * uint64_t(bitmap.height) * 4 <= kMaxBitmapBytes,
            "a decoded picture stays within the limit");
    require(bitmap.pixels.size() == size_t(bitmap.width) * size_t(bitmap.height),
            "a decoded picture holds width x height pixels");
    require(std::all_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                        [](uint32_t p) { return (p >> 24) == 0xFF; }),
            "every decoded pixel is opaque");
}

}  // namespace

// One input: decode from memory, then from a file holding the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    ByteSource source(bytes);
    const std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (layout && uint64_t(layout->width) * uint64_t(layout->height) > kMaxFuzzPixels)
        return 0;
    const std::optional<Bitmap> decoded = DecodeBmp(bytes);
    if (decoded)
        checkWellFormed(*decoded);

    const fuzzsupport::MemoryFile file(bytes);
    const std::optional<Bitmap> loaded = LoadBmpFile(file.path());
    require(loaded.has_value() == decoded.has_value(), "file and memory agree on refusing");
    if (decoded) {
        require(loaded->width == decoded->width && loaded->height == decoded->height,
                "file and memory give the same size");
        require(loaded->pixels == decoded->pixels, "file and memory give the same pixels");
    }
    return 0;
}
