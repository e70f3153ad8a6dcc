// WebP through libwebp: the size from the bitstream's header; a thumbnail is decoded by the
// library's own rescaler straight at the thumbnail's size (or the picture's, where that is
// smaller), then averaged exactly. Animations go to Qt's plugin for their first frame.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"

#include <webp/decode.h>

#include <algorithm>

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
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return std::nullopt;
    Bitmap picture;
    picture.width = f->width;
    picture.height = f->height;
    if (goal.thumbnail() && (f->width > goal.width || f->height > goal.height)) {
        picture.width = std::min(f->width, goal.width);
        picture.height = std::min(f->height, goal.height);
        config.options.use_scaling = 1;
        config.options.scaled_width = picture.width;
        config.options.scaled_height = picture.height;
    }
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    // Blue, green, red, alpha bytes are the words 0xAARRGGBB on this little-endian machine.
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(picture.pixels.data());
    config.output.u.RGBA.stride = picture.width * 4;
    config.output.u.RGBA.size = picture.pixels.size() * 4;
    const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        return std::nullopt;
    ColourConversion(embeddedProfile(data), ColourLayout::PixelWords)
        .convertPixels(picture.pixels.data(), picture.pixels.size());
    ArgbRowOver(picture.pixels.data(), int(picture.pixels.size()), goal.background,
                picture.pixels.data());
    return FinishDecode(std::move(picture), goal);
}
