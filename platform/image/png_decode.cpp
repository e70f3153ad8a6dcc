// PNG through libspng: any colour type and depth as 8-bit red, green, blue and alpha, its
// transparency applied. For a thumbnail, the rows of a picture stored without interlacing are
// added into the thumbnail as they are decoded, so that the picture is never held whole; a
// file is read as a stream, a piece at a time, so that it is not held whole either.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"

#include <spng.h>

#include <algorithm>
#include <memory>

namespace {

// Ancillary chunks (text, profiles) are kept small; the pixels are bounded by the size check.
constexpr size_t kChunkLimit = 16ull * 1024 * 1024;
constexpr size_t kChunkCacheLimit = 32ull * 1024 * 1024;

struct ContextFreer {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFreer>;

struct Opened {
    Context context;
    spng_ihdr header{};
};

int readStream(spng_ctx*, void* user, void* into, size_t length)
{
    return static_cast<FileStream*>(user)->read(static_cast<uint8_t*>(into), length) ? 0
                                                                                     : SPNG_IO_EOF;
}

// The header, once the input is set by setInput.
template <typename SetInput>
std::optional<Opened> open(SetInput setInput)
{
    Opened opened{Context(spng_ctx_new(0)), {}};
    spng_ctx* ctx = opened.context.get();
    // A critical chunk that fails its check sum refuses the file, as libpng does; a damaged
    // ancillary one is dropped.
    if (!ctx || spng_set_chunk_limits(ctx, kChunkLimit, kChunkCacheLimit) != 0 ||
        spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD) != 0 || setInput(ctx) != 0 ||
        spng_get_ihdr(ctx, &opened.header) != 0)
        return std::nullopt;
    if (!IsDecodableSize(opened.header.width, opened.header.height))
        return std::nullopt;
    return opened;
}

std::optional<Opened> open(std::span<const uint8_t> data)
{
    return open([&](spng_ctx* ctx) { return spng_set_png_buffer(ctx, data.data(), data.size()); });
}

// What the chunks before the pixels say of the colours: a profile, sRGB outright, or a gamma and
// chromaticities.
ColourDescription colourOf(spng_ctx* ctx)
{
    ColourDescription colour;
    spng_iccp iccp{};
    uint8_t intent = 0;
    if (spng_get_iccp(ctx, &iccp) == 0 && iccp.profile && iccp.profile_len > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(iccp.profile);
        colour.icc.assign(bytes, bytes + iccp.profile_len);
        return colour;
    }
    if (spng_get_srgb(ctx, &intent) == 0) {
        colour.srgb = true;
        return colour;
    }
    uint32_t gamma = 0;
    if (spng_get_gama_int(ctx, &gamma) == 0)
        colour.gamma = gamma;
    spng_chrm c{};
    if (spng_get_chrm(ctx, &c) == 0) {
        const double values[8] = {c.white_point_x, c.white_point_y, c.red_x,  c.red_y,
                                  c.green_x,       c.green_y,       c.blue_x, c.blue_y};
        std::copy(values, values + 8, colour.chromaticities);
    }
    return colour;
}

// The chunks after the pixels, through the end chunk: the last pixel chunk's check sum is read
// only then, and a file without its end is cut short.
bool readToTheEnd(spng_ctx* ctx)
{
    return spng_decode_chunks(ctx) == 0;
}

std::optional<Bitmap> decodeWhole(spng_ctx* ctx, const spng_ihdr& header, const DecodeGoal& goal)
{
    size_t length = 0;
    if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length) != 0 ||
        length != size_t(header.width) * header.height * 4)
        return std::nullopt;
    Bitmap picture;
    picture.width = int(header.width);
    picture.height = int(header.height);
    picture.pixels.resize(size_t(header.width) * header.height);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(picture.pixels.data());
    if (spng_decode_image(ctx, bytes, length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0 ||
        !readToTheEnd(ctx))
        return std::nullopt;
    ColourConversion(colourOf(ctx), ColourLayout::Rgba)
        .convertPixels(picture.pixels.data(), picture.pixels.size());
    // In place: each four bytes become the word they are read from.
    RgbaRowOver(bytes, int(picture.pixels.size()), goal.background, picture.pixels.data());
    return FinishDecode(std::move(picture), goal);
}

// Every row is decoded, since each is filtered against the one before it and the check sums
// are read to the end; only the rows and columns the thumbnail or part reads are converted.
std::optional<Bitmap> decodeIntoThumbnail(spng_ctx* ctx, const spng_ihdr& header,
                                          const DecodeGoal& goal)
{
    const int width = int(header.width), height = int(header.height);
    std::vector<uint8_t> row(size_t(width) * 4);
    if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return std::nullopt;
    RowThumbnail thumbnail = goal.partOnly()
        ? RowThumbnail(width, height, goal.placedWidth, goal.placedHeight, goal.part)
        : RowThumbnail(width, height, goal.width, goal.height);
    const int first = thumbnail.firstColumn(), columns = thumbnail.endColumn() - first;
    std::vector<uint32_t> pixels(static_cast<size_t>(columns));
    const ColourConversion colour(colourOf(ctx), ColourLayout::Rgba);
    for (int y = 0; y < height; ++y) {
        const int result = spng_decode_row(ctx, row.data(), row.size());
        if (result != 0 && !(result == SPNG_EOI && y == height - 1))
            return std::nullopt;
        if (y < thumbnail.firstRow() || y >= thumbnail.endRow()) {
            thumbnail.skipTo(y + 1);
            continue;
        }
        uint8_t* shown = row.data() + size_t(first) * 4;
        colour.convertRow(shown, columns);
        RgbaRowOver(shown, columns, goal.background, pixels.data());
        thumbnail.addColumns(pixels.data());
    }
    if (!thumbnail.complete() || !readToTheEnd(ctx))
        return std::nullopt;
    return thumbnail.take();
}

std::optional<Bitmap> decode(std::optional<Opened> opened, const DecodeGoal& goal)
{
    if (!opened)
        return std::nullopt;
    if ((goal.thumbnail() || goal.partOnly()) &&
        opened->header.interlace_method == SPNG_INTERLACE_NONE)
        return decodeIntoThumbnail(opened->context.get(), opened->header, goal);
    return decodeWhole(opened->context.get(), opened->header, goal);
}

}  // namespace

std::optional<ImageSize> ProbePng(std::span<const uint8_t> data)
{
    const std::optional<Opened> opened = open(data);
    if (!opened)
        return std::nullopt;
    return ImageSize{int(opened->header.width), int(opened->header.height)};
}

std::optional<Bitmap> DecodePng(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    return decode(open(data), goal);
}

std::optional<Bitmap> DecodePngStream(FileStream& stream, const DecodeGoal& goal)
{
    return decode(
        open([&](spng_ctx* ctx) { return spng_set_png_stream(ctx, readStream, &stream); }), goal);
}
