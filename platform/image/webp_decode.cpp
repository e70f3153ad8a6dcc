// WebP through libwebp: the size from the bitstream's header; a thumbnail is decoded by the
// library's own rescaler straight at the thumbnail's size (or the picture's, where that is
// smaller), then averaged exactly. A part of a placed picture is cropped by the library to about
// the rows and columns it reads: rescaled straight to the part where the picture is placed
// smaller, else at its own size and averaged into the part. Animations go to Qt's plugin for their first
// frame.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"

#include <webp/decode.h>

#include <algorithm>
#include <vector>

namespace {

std::optional<WebPBitstreamFeatures> features(std::span<const uint8_t> data)
{
    WebPBitstreamFeatures f{};
    if (WebPGetFeatures(data.data(), data.size(), &f) != VP8_STATUS_OK)
        return std::nullopt;
    if (!IsDecodableSize(uint64_t(std::max(f.width, 0)), uint64_t(std::max(f.height, 0))))
        return std::nullopt;
    return f;
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The ICCP chunk of an extended (VP8X) file, walked to from the RIFF header; empty without one.
ColourDescription embeddedProfile(std::span<const uint8_t> data)
{
    ColourDescription colour;
    for (size_t at = 12; at + 8 <= data.size();) {
        const uint64_t length = le32(data.data() + at + 4);
        if (length > data.size() - at - 8)
            break;
        if (std::equal(data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + 4), "ICCP")) {
            colour.icc.assign(data.begin() + ptrdiff_t(at + 8),
                              data.begin() + ptrdiff_t(at + 8 + length));
            break;
        }
        at += 8 + length + (length & 1);
    }
    return colour;
}

// The area of the picture cropped by the library and rescaled to outWidth x outHeight, as
// words 0xFFRRGGBB over the background: the whole picture where the area is.
std::optional<Bitmap> decodeArea(std::span<const uint8_t> data, const WebPBitstreamFeatures& f,
                                 const PixelRect& area, int outWidth, int outHeight,
                                 uint32_t background)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return std::nullopt;
    if (area.left != 0 || area.top != 0 || area.width != f.width || area.height != f.height) {
        config.options.use_cropping = 1;
        config.options.crop_left = int(area.left);
        config.options.crop_top = int(area.top);
        config.options.crop_width = int(area.width);
        config.options.crop_height = int(area.height);
    }
    if (outWidth != area.width || outHeight != area.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = outWidth;
        config.options.scaled_height = outHeight;
    }
    Bitmap picture{outWidth, outHeight, {}};
    picture.pixels.resize(size_t(outWidth) * size_t(outHeight));
    // Blue, green, red, alpha bytes are the words 0xAARRGGBB on this little-endian machine.
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(picture.pixels.data());
    config.output.u.RGBA.stride = outWidth * 4;
    config.output.u.RGBA.size = picture.pixels.size() * 4;
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return std::nullopt;
    ColourConversion(embeddedProfile(data), ColourLayout::PixelWords)
        .convertPixels(picture.pixels.data(), picture.pixels.size());
    ArgbRowOver(picture.pixels.data(), int(picture.pixels.size()), background,
                picture.pixels.data());
    return picture;
}

// The rows and columns of the picture a part reads, rescaled straight to the part where the
// picture is placed smaller, else cropped at their own size and averaged into the part. The
// library begins a crop on an even row and column, and upsamples the chroma at a crop's edges
// as at the picture's: at its own size the crop reaches two pixels beyond what the part reads,
// which are not kept, so that the pixels kept are those of the whole decode.
std::optional<Bitmap> decodePart(std::span<const uint8_t> data, const WebPBitstreamFeatures& f,
                                 const DecodeGoal& goal)
{
    const PixelRect& part = goal.part;
    const std::vector<AverageSpan> columns =
        AverageSpans(f.width, goal.placedWidth, part.left, part.width);
    const std::vector<AverageSpan> rows =
        AverageSpans(f.height, goal.placedHeight, part.top, part.height);
    const int left = columns.front().begin, top = rows.front().begin;
    const int right = columns.back().end, bottom = rows.back().end;
    if (goal.placedWidth <= f.width && goal.placedHeight <= f.height &&
        (goal.placedWidth < f.width || goal.placedHeight < f.height)) {
        const PixelRect even{left & ~1, top & ~1, right - (left & ~1), bottom - (top & ~1)};
        return decodeArea(data, f, even, int(part.width), int(part.height), goal.background);
    }
    const int cropLeft = std::max(0, left - 2) & ~1, cropTop = std::max(0, top - 2) & ~1;
    const int cropWidth = std::min(f.width, right + 2) - cropLeft;
    const int cropHeight = std::min(f.height, bottom + 2) - cropTop;
    const std::optional<Bitmap> cropped =
        decodeArea(data, f, PixelRect{cropLeft, cropTop, cropWidth, cropHeight}, cropWidth,
                   cropHeight, goal.background);
    if (!cropped)
        return std::nullopt;
    RowThumbnail thumbnail(f.width, f.height, goal.placedWidth, goal.placedHeight, part);
    thumbnail.skipTo(top);
    for (int y = top; y < bottom; ++y)
        thumbnail.addColumns(cropped->pixels.data() + size_t(y - cropTop) * size_t(cropWidth) +
                             size_t(left - cropLeft));
    return thumbnail.take();
}

}  // namespace

std::optional<ImageSize> ProbeWebp(std::span<const uint8_t> data)
{
    const std::optional<WebPBitstreamFeatures> f = features(data);
    if (!f)
        return std::nullopt;
    return ImageSize{f->width, f->height};
}

std::optional<Bitmap> DecodeWebp(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    const std::optional<WebPBitstreamFeatures> f = features(data);
    if (!f)
        return std::nullopt;
    if (f->has_animation)
        return DecodeWithQt(data, "webp", goal);
    if (goal.partOnly())
        return decodePart(data, *f, goal);
    int width = f->width, height = f->height;
    if (goal.thumbnail() && (f->width > goal.width || f->height > goal.height)) {
        width = std::min(f->width, goal.width);
        height = std::min(f->height, goal.height);
    }
    std::optional<Bitmap> picture =
        decodeArea(data, *f, PixelRect{0, 0, f->width, f->height}, width, height, goal.background);
    if (!picture)
        return std::nullopt;
    return FinishDecode(std::move(*picture), goal);
}
