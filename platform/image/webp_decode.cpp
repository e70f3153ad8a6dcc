// WebP through libwebp: the size from the bitstream's header; a thumbnail is decoded by the
// library's own rescaler straight at the thumbnail's size (or the picture's, where that is
// smaller), then averaged exactly. A part of a placed picture is cropped by the library to about
// the rows and columns it reads: rescaled straight to the part where the picture is placed
// smaller, else at its own size and averaged into the part. A lossy file's thumbnail is fed to
// libwebp's incremental decoder a piece at a time: it is decoded as it is read, and neither the
// file nor a picture at its own size is held. A lossless one is decoded whole from memory, as
// libwebp keeps the whole picture of one anyway (later pixels may refer back to any earlier
// one). Animations go to Qt's plugin for their first frame.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"
#include "platform/posix_file.h"

#include <webp/decode.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The features are read from the front of a file, as far as the first image chunk's header.
constexpr size_t kFeaturesHeadBytes = 64 * 1024;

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

// The ICCP chunk of an extended (VP8X) file, walked to from the RIFF header through the chunk
// headers read by readAt(offset, length); empty without one. The profile stands before the
// image data, so only the front of the file is read.
template <typename ReadAt>
ColourDescription embeddedProfile(uint64_t fileSize, const ReadAt& readAt)
{
    ColourDescription colour;
    uint8_t header[8];
    for (uint64_t at = 12; at + 8 <= fileSize;) {
        if (!readAt(at, header, 8))
            break;
        const uint64_t length = le32(header + 4);
        if (length > fileSize - at - 8)
            break;
        if (std::equal(header, header + 4, "ICCP")) {
            colour.icc.resize(size_t(length));
            if (!readAt(at + 8, colour.icc.data(), colour.icc.size()))
                colour.icc.clear();
            break;
        }
        if (std::equal(header, header + 4, "VP8 ") || std::equal(header, header + 4, "VP8L") ||
            std::equal(header, header + 4, "ALPH"))
            break;
        at += 8 + length + (length & 1);
    }
    return colour;
}

ColourDescription embeddedProfile(std::span<const uint8_t> data)
{
    return embeddedProfile(data.size(), [&](uint64_t at, uint8_t* into, size_t length) {
        std::copy_n(data.begin() + ptrdiff_t(at), length, into);
        return true;
    });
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

// A decoder configuration that writes the goal's pixels (the picture's own size, or the least
// of it and the thumbnail's each way) into `picture`, as blue, green, red and alpha bytes: the
// words 0xAARRGGBB on this little-endian machine.
bool configure(const WebPBitstreamFeatures& f, const DecodeGoal& goal, Bitmap& picture,
               WebPDecoderConfig& config)
{
    if (!WebPInitDecoderConfig(&config))
        return false;
    picture.width = f.width;
    picture.height = f.height;
    if (goal.thumbnail() && (f.width > goal.width || f.height > goal.height)) {
        picture.width = std::min(f.width, goal.width);
        picture.height = std::min(f.height, goal.height);
        config.options.use_scaling = 1;
        config.options.scaled_width = picture.width;
        config.options.scaled_height = picture.height;
    }
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(picture.pixels.data());
    config.output.u.RGBA.stride = picture.width * 4;
    config.output.u.RGBA.size = picture.pixels.size() * 4;
    return true;
}

// The decoded pixels in sRGB over the background, averaged into a thumbnail.
std::optional<Bitmap> finish(Bitmap picture, const ColourDescription& colour,
                             const DecodeGoal& goal)
{
    ColourConversion(colour, ColourLayout::PixelWords)
        .convertPixels(picture.pixels.data(), picture.pixels.size());
    ArgbRowOver(picture.pixels.data(), int(picture.pixels.size()), goal.background,
                picture.pixels.data());
    return FinishDecode(std::move(picture), goal);
}

struct IncrementalDeleter {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

}  // namespace

std::optional<ImageSize> ProbeWebp(std::span<const uint8_t> data)
{
    const std::optional<WebPBitstreamFeatures> f = features(data);
    if (!f)
        return std::nullopt;
    ImageSize size{f->width, f->height};
    // A lossy still is fed and scaled a piece at a time; libwebp holds the whole picture of a
    // lossless file or an animation's canvas, 4 bytes a pixel, and such a file is read whole.
    if (f->has_animation || f->format != 1) {
        size.decodeBytes = PixelBytes(f->width, f->height, 4);
        size.readWhole = true;
    }
    return size;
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

// The front of the file names the features and the profile; the rest of a lossy still is read in
// pieces into the incremental decoder. Any other file, or one whose first image chunk lies
// beyond the front, is read whole (bounded) and decoded from memory.
std::optional<Bitmap> DecodeWebpFile(int fd, uint64_t size, const DecodeGoal& goal)
{
    const auto readAt = [&](uint64_t at, uint8_t* into, size_t length) {
        return ReadAt(fd, into, length, at) == length;
    };
    std::vector<uint8_t> head(size_t(std::min<uint64_t>(size, kFeaturesHeadBytes)));
    if (!readAt(0, head.data(), head.size()))
        return std::nullopt;
    const std::optional<WebPBitstreamFeatures> f = features(head);
    // libwebp keeps the whole of a lossless file however it is fed, and fed in pieces it takes
    // twice the time: only lossy stills are streamed, and a part is cropped from memory.
    if (!f || f->has_animation || f->format != 1 || goal.partOnly()) {
        if (!f && head.size() == size)
            return std::nullopt;
        if (head.size() < size) {
            head.resize(size_t(size));
            if (!readAt(0, head.data(), head.size()))
                return std::nullopt;
        }
        return DecodeWebp(head, goal);
    }
    head = {};
    WebPDecoderConfig config;
    Bitmap picture;
    if (!configure(*f, goal, picture, config))
        return std::nullopt;
    const std::unique_ptr<WebPIDecoder, IncrementalDeleter> decoder(
        WebPIDecode(nullptr, 0, &config));
    if (!decoder)
        return std::nullopt;
    FileStream stream(fd, size);
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    while (status == VP8_STATUS_SUSPENDED) {
        const std::span<const uint8_t> piece = stream.next();
        if (piece.empty())
            break;
        status = WebPIAppend(decoder.get(), piece.data(), piece.size());
    }
    if (status != VP8_STATUS_OK)
        return std::nullopt;
    return finish(std::move(picture), embeddedProfile(size, readAt), goal);
}
