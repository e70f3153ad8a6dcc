// AVIF through libavif, opened at the first such file (platform/opened_library.h): the size from the
// parsed container, before any pixel; the first image as 8-bit red, green, blue and alpha,
// turned and mirrored as its container says (the rotation first, then the mirror).

#include "platform/image/codecs.h"
#include "platform/image/colour.h"
#include "platform/opened_library.h"

#include <avif/avif.h>

#include <memory>
#include <utility>

namespace {

#define MURALO_AVIF_FUNCTIONS(X)                                                                   \
    X(avifDecoderCreate)                                                                           \
    X(avifDecoderDestroy)                                                                          \
    X(avifDecoderSetIOMemory)                                                                      \
    X(avifDecoderParse)                                                                            \
    X(avifDecoderNextImage)                                                                        \
    X(avifRGBImageSetDefaults)                                                                     \
    X(avifImageYUVToRGB)

MURALO_OPENED_FUNCTIONS(AvifFunctions, MURALO_AVIF_FUNCTIONS);

constinit OpenedLibrary<AvifFunctions> libavif(OpenedLibraryId::Avif, MURALO_AVIF_SONAME);

struct DecoderDestroyer {
    decltype(&::avifDecoderDestroy) destroy = nullptr;
    void operator()(avifDecoder* decoder) const { destroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDestroyer>;

// A decoder over the bytes whose headers were read and checked.
Decoder parsed(const AvifFunctions& avif, std::span<const uint8_t> data)
{
    Decoder decoder(avif.avifDecoderCreate(), {avif.avifDecoderDestroy});
    if (!decoder)
        return nullptr;
    // One thread: the caller may already be one of several decoding at once.
    decoder->maxThreads = 1;
    decoder->imageSizeLimit = uint32_t(kMaxBitmapBytes / 4);
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avif.avifDecoderSetIOMemory(decoder.get(), data.data(), data.size()) != AVIF_RESULT_OK ||
        avif.avifDecoderParse(decoder.get()) != AVIF_RESULT_OK || !decoder->image ||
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

// The image's ICC profile, else its code points.
ColourDescription colourOf(const avifImage& image)
{
    ColourDescription colour;
    if (image.icc.size > 0)
        colour.icc.assign(image.icc.data, image.icc.data + image.icc.size);
    colour.primaries = int(image.colorPrimaries);
    colour.transfer = int(image.transferCharacteristics);
    return colour;
}

}  // namespace

std::optional<ImageSize> ProbeAvif(std::span<const uint8_t> data)
{
    const AvifFunctions* avif = libavif.functions();
    if (!avif)
        return std::nullopt;
    const Decoder decoder = parsed(*avif, data);
    if (!decoder)
        return std::nullopt;
    const avifImage& image = *decoder->image;
    if (SwapsSides(rotation(image)))
        return ImageSize{int(image.height), int(image.width)};
    return ImageSize{int(image.width), int(image.height)};
}

std::optional<Bitmap> DecodeAvif(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    const AvifFunctions* avif = libavif.functions();
    if (!avif)
        return std::nullopt;
    const Decoder decoder = parsed(*avif, data);
    if (!decoder || avif->avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return std::nullopt;
    const avifImage* image = decoder->image;
    if (!IsDecodableSize(image->width, image->height))
        return std::nullopt;
    Bitmap picture;
    picture.width = int(image->width);
    picture.height = int(image->height);
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    avifRGBImage rgb;
    avif->avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = reinterpret_cast<uint8_t*>(picture.pixels.data());
    rgb.rowBytes = uint32_t(picture.width) * 4;
    if (avif->avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
        return std::nullopt;
    // Blue, green, red, alpha bytes are the words 0xAARRGGBB on this little-endian machine.
    ColourConversion(colourOf(*image), ColourLayout::PixelWords)
        .convertPixels(picture.pixels.data(), picture.pixels.size());
    ArgbRowOver(picture.pixels.data(), int(picture.pixels.size()), goal.background,
                picture.pixels.data());
    return FinishDecode(Oriented(Oriented(std::move(picture), rotation(*image)), mirror(*image)),
                        goal);
}
