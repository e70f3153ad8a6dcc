// GIF through giflib and TIFF through Qt's plugin: probe and decode agree, pictures and thumbnails are well
// formed, the thumbnail is the whole picture averaged to the bit; the file and memory entry
// points agree. The fourth byte chooses the format.

#include "fuzz/picture_fuzz.h"

namespace {

std::optional<ImageSize> probeTiff(std::span<const uint8_t> d)
{
    return ProbeWithQt(d, "tiff");
}
std::optional<Bitmap> decodeTiff(std::span<const uint8_t> d, const DecodeGoal& g)
{
    return DecodeWithQt(d, "tiff", g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const bool tiff = data[3] & 1;
    // The format byte stands between the size bytes and the file.
    std::vector<uint8_t> input(data, data + size);
    input.erase(input.begin() + 3);
    return tiff
        ? picturefuzz::run(input.data(), input.size(), ImageFormat::Tiff, probeTiff, decodeTiff,
                           true)
        : picturefuzz::run(input.data(), input.size(), ImageFormat::Gif, ProbeGif, DecodeGif, true);
}
