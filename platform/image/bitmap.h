#pragma once
// Decoded pictures and the Windows bitmap decoder. No window system here, so that the decoder
// is tested and fuzzed on its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Pixels top-down, row-major, 0xFFRRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Pictures whose pixels would need more than this are refused on every path.
constexpr uint64_t kMaxBitmapBytes = 256ull * 1024 * 1024;

// Decodes a Windows bitmap (.bmp content): 1, 2, 4, 8, 16, 24, 32 and 64 bits per pixel, bit
// masks with alpha, RLE4, RLE8 and OS/2's RLE24, bottom-up and top-down, OS/2 headers and the
// first bitmap of an OS/2 bitmap array. Pixels with alpha are drawn over the background
// (0xFFRRGGBB). A bitmap holding a JPEG or PNG (BI_JPEG, BI_PNG) gives nothing here: the picture
// loader decodes those through the formats' own decoders. Anything else gives nothing.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> data, uint32_t background = 0xFF000000u);

// Reads and decodes a file by its Linux path. Only regular files are read, and opening never
// blocks (a FIFO or a device named .bmp gives nothing).
std::optional<Bitmap> LoadBmpFile(const std::string& linuxPath, uint32_t background = 0xFF000000u);

// Stretches into targetWidth x targetHeight: each target pixel is the mean of the source
// pixels it covers (per channel, halves rounded up), or the nearest single pixel where it
// covers none. An empty source or target gives an empty bitmap.
Bitmap StretchAverage(const Bitmap& source, int targetWidth, int targetHeight);

// Decodes straight into targetWidth x targetHeight, exactly as StretchAverage of the decoded
// picture, without ever holding the whole picture. Nothing where DecodeBmp gives nothing or
// the target is empty.
std::optional<Bitmap> DecodeBmpThumbnail(std::span<const uint8_t> data, int targetWidth,
                                         int targetHeight, uint32_t background = 0xFF000000u);

// The same from a file, read row by row through a bounded window, with the safeguards of
// LoadBmpFile.
std::optional<Bitmap> LoadBmpThumbnail(const std::string& linuxPath, int targetWidth,
                                       int targetHeight, uint32_t background = 0xFF000000u);

// Test seam: the sums of thumbnail columns added on this thread so far, each a column's share
// of one step (a row, or a run of blank rows added at once). A measure of a thumbnail's work
// that tests bound by the file's size and the thumbnail's pixels.
uint64_t ThumbnailColumnSteps();

// Test seam: whether thumbnails computed on this thread may use the processor's wider vector
// instructions where it has them (on by default), so that the plain way is tested on such a
// processor too. Gives the setting before.
bool UseWideVectorsForThumbnails(bool allowed);

// Test seam: whether thumbnails computed on this thread may use AVX-512 where the processor
// has it (on by default), so that the AVX2 steps are tested on such a processor too. Gives the
// setting before.
bool UseAvx512ForThumbnails(bool allowed);
