// AVIF through libavif: the size from the parsed container, before any pixel; the first
// image as 8-bit red, green, blue and alpha, turned and mirrored as its container says (the
// rotation first, then the mirror).

#include "platform/image/codecs.h"

#include <avif/avif.h>

#include <memory>
#include <utility>

namespace {

struct DecoderDestroyer {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDestroyer>;

// A decoder over the bytes whose headers were read and checked.
Decoder parsed(std::span<const uint8_t> data)
{
    Decoder decoder(avifDecoderCreate());
    if (!decoder)
        return nullptr;
    // One thread: the caller may already be one of several decoding at once.
    decoder->maxThreads = 1;
    decoder->imageSizeLimit = uint32_t(kMaxBitmapBytes / 4);
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetIOMemory(decoder.get(), data.data(), data.size()) != AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || !decoder->image ||
        !IsDecodableSize(decoder->image->width, decoder->image->height))
        return nullptr;
    return decoder;
}

// The container's rotation (quarter turns anticlockwise) and mirror as EXIF orientations.
int rotation(const avifImage& image)
{
    if (!(image.transformFlags & AVIF_TRANSFORM_IROT))
        return 1;
    static constexpr int kTurns[] = {1, 8, 3, 6};
    return kTurns[image.irot.angle & 3];
}

int mirror(const avifImage& image)
{
    if (!(image.transformFlags & AVIF_TRANSFORM_IMIR))
        return 1;
    return image.imir.mode == 0 ? 4 : 2;
}

}  // namespace

std::optional<ImageSize> ProbeAvif(std::span<const uint8_t> data)
{
    const Decoder decoder = parsed(data);
    if (!decoder)
        return std::nullopt;
    const avifImage& image = *decoder->image;
    if (SwapsSides(rotation(image)))
        return ImageSize{int(image.height), int(image.width)};
    return ImageSize{int(image.width), int(image.height)};
}

std::optional<Bitmap> DecodeAvif(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    const Decoder decoder = parsed(data);
    if (!decoder || avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return std::nullopt;
    const avifImage* image = decoder->image;
    if (!IsDecodableSize(image->width, image->height))
        return std::nullopt;
    Bitmap picture;
    picture.width = int(image->width);
    picture.height = int(image->height);
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = reinterpret_cast<uint8_t*>(picture.pixels.data());
    rgb.rowBytes = uint32_t(picture.width) * 4;
    if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
        return std::nullopt;
    // Blue, green, red, alpha bytes are the words 0xAARRGGBB on this little-endian machine.
    ArgbRowOver(picture.pixels.data(), int(picture.pixels.size()), goal.background,
                picture.pixels.data());
    return FinishDecode(Oriented(Oriented(std::move(picture), rotation(*image)), mirror(*image)),
                        goal);
}
