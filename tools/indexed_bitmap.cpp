// Finding palettes for pictures and putting pictures onto palettes.

#include "tools/indexed_bitmap.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// Turns pictures into palette indexes and back. IndexColours collects the palette from the pixels,
// SnapToPalette picks the nearest entry of a given one, and ToBitmap looks the indexes up again.
// Both conversions to indexes append one per pixel in the picture's order and remember the colours
// already met, so that a search or a new entry happens once per distinct colour.
int channelDistance(uint32_t a, uint32_t b, int shift)
{
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    return d * d;
}

// The top byte plays no part. The largest sum, 3 * 255 * 255 = 195075, fits an int easily.
int distance(uint32_t a, uint32_t b)
{
    return channelDistance(a, b, 16) + channelDistance(a, b, 8) + channelDistance(a, b, 0);
}

// The result is a byte, so only palettes of up to 256 entries keep their indexes intact.
uint8_t nearestIndex(uint32_t colour, std::span<const uint32_t> palette)
{
    size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < palette.size(); ++i) {
        const int d = distance(colour, palette[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return uint8_t(best);
}

IndexedBitmap emptyLike(const Bitmap& picture)
{
    IndexedBitmap indexed;
    indexed.width = picture.width;
    indexed.height = picture.height;
    indexed.indexes.reserve(picture.pixels.size());
    return indexed;
}

}  // namespace

// Builds the palette from the picture's colours.
std::optional<IndexedBitmap> IndexColours(const Bitmap& picture, size_t maxColours)
{
    // Indexes are bytes, so a larger limit would let the cast below wrap round to 0.
    maxColours = std::min<size_t>(maxColours, 256);
    IndexedBitmap indexed = emptyLike(picture);
    std::unordered_map<uint32_t, uint8_t> known;
    for (const uint32_t pixel : picture.pixels) {
        auto found = known.find(pixel);
        if (found == known.end()) {
            // Checked only when a new colour turns up: with a limit of 2, two colours pass and the
            // third ends the search.
            if (indexed.palette.size() == maxColours)
                return std::nullopt;
            // The size before push_back is the index the new colour is about to get, so the order
            // of these two steps matters.
            found = known.emplace(pixel, uint8_t(indexed.palette.size())).first;
            indexed.palette.push_back(pixel);
        }
        indexed.indexes.push_back(found->second);
    }
    return indexed;
}

// Maps the picture onto a given palette.
IndexedBitmap SnapToPalette(const Bitmap& picture, std::span<const uint32_t> palette)
{
    IndexedBitmap indexed = emptyLike(picture);
    indexed.palette.assign(palette.begin(), palette.end());
    std::unordered_map<uint32_t, uint8_t> known;
    for (const uint32_t pixel : picture.pixels) {
        auto found = known.find(pixel);
        if (found == known.end())
            found = known.emplace(pixel, nearestIndex(pixel, palette)).first;
        indexed.indexes.push_back(found->second);
    }
    return indexed;
}

// Expands indexes into colours.
Bitmap ToBitmap(const IndexedBitmap& picture)
{
    Bitmap bitmap;
    bitmap.width = picture.width;
    bitmap.height = picture.height;
    bitmap.pixels.reserve(picture.indexes.size());
    for (const uint8_t index : picture.indexes)
        bitmap.pixels.push_back(picture.palette[index]);
    return bitmap;
}
