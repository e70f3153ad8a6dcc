// AVIF through libavif, opened at the first such file (platform/opened_library.h): the size from the
// parsed container, before any pixel; the first image as 8-bit red, green, blue and alpha,
// turned and mirrored as its container says (the rotation first, then the mirror). A thumbnail,
// or the part of a placed picture, converts the decoded planes a slice of rows at a time,
// straight into its sums.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"
#include "platform/image/decode_threads.h"
#include "platform/opened_library.h"

#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <vector>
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

// The rows a thumbnail converts at a time.
constexpr int kSliceRows = 64;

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
    // dav1d's tiles on threads only where the caller says the decode runs alone.
    decoder->maxThreads = DecodeThreadsHere();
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

// What a decode holds: dav1d's frame, whose planes are 1.2 to 1.35 times the samples (measured
// on 4032 x 3024 pictures, 4:4:4 and 4:2:0), and 2 MiB beside; the rows of a slice converted.
uint64_t decodeBytesOf(const avifImage& image, bool alpha)
{
    const int width = int(image.width), height = int(image.height);
    double samples = alpha ? 2 : 1;
    if (image.yuvFormat == AVIF_PIXEL_FORMAT_YUV444)
        samples += 2;
    else if (image.yuvFormat == AVIF_PIXEL_FORMAT_YUV422)
        samples += 1;
    else if (image.yuvFormat == AVIF_PIXEL_FORMAT_YUV420)
        samples += 0.5;
    const double bytes = image.depth > 8 ? 2 : 1;
    return PixelBytes(width, height, 1.35 * samples * bytes, 2 << 20) +
        PixelBytes(width, kSliceRows + 4, 4);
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
    ImageSize size{int(image.width), int(image.height)};
    if (SwapsSides(rotation(image)))
        std::swap(size.width, size.height);
    size.decodeBytes = decodeBytesOf(image, decoder->alphaPresent);
    size.readWhole = true;
    return size;
}

namespace {

// Rows [first, last) of the image as 0xAARRGGBB words, converted through a view of the planes
// from two rows above to two below: where libavif filters 4:2:0 chroma (its bilinear
// upsampling) it reads the rows next to a row's own, and the rows kept then come out as a whole
// conversion gives them.
bool convertRows(const AvifFunctions& avif, const avifImage& image, int first, int last,
                 std::vector<uint32_t>& out, int& top)
{
    constexpr int kMargin = 2;
    top = std::max(0, first - kMargin) & ~1;
    const int bottom = std::min(int(image.height), last + kMargin);
    const int chromaShift = image.yuvFormat == AVIF_PIXEL_FORMAT_YUV420 ? 1 : 0;
    avifImage view = image;
    view.height = uint32_t(bottom - top);
    view.yuvPlanes[0] = image.yuvPlanes[0] + size_t(top) * image.yuvRowBytes[0];
    for (int c = 1; c < 3; ++c)
        if (image.yuvPlanes[c])
            view.yuvPlanes[c] =
                image.yuvPlanes[c] + size_t(top >> chromaShift) * image.yuvRowBytes[c];
    if (image.alphaPlane)
        view.alphaPlane = image.alphaPlane + size_t(top) * image.alphaRowBytes;
    view.imageOwnsYUVPlanes = AVIF_FALSE;
    view.imageOwnsAlphaPlane = AVIF_FALSE;
    out.resize(size_t(image.width) * view.height);
    avifRGBImage rgb;
    avif.avifRGBImageSetDefaults(&rgb, &view);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    rgb.depth = 8;
    rgb.pixels = reinterpret_cast<uint8_t*>(out.data());
    rgb.rowBytes = image.width * 4;
    return avif.avifImageYUVToRGB(&view, &rgb) == AVIF_RESULT_OK;
}

// The single EXIF orientation of the container's rotation followed by its mirror.
int orientationOf(const avifImage& image)
{
    const int turn = rotation(image), flip = mirror(image);
    const Bitmap probe{3, 2, {0, 1, 2, 3, 4, 5}};
    const Bitmap both = Oriented(Oriented(probe, turn), flip);
    for (int o = 1; o <= 8; ++o) {
        const Bitmap one = Oriented(probe, o);
        if (one.width == both.width && one.pixels == both.pixels)
            return o;
    }
    return 1;
}

// Rows [first, end) converted a slice after another, each handed to use(y, pixels) as words
// 0xFFRRGGBB over the background: the whole picture in RGB is never held.
template <typename Use>
bool convertSlices(const AvifFunctions& avif, const avifImage& image, int first, int end,
                   uint32_t background, const Use& use)
{
    constexpr int kSliceRows = 64;
    const int width = int(image.width);
    const ColourConversion colour(colourOf(image), ColourLayout::PixelWords);
    std::vector<uint32_t> slice;
    for (int from = first; from < end; from += kSliceRows) {
        const int last = std::min(end, from + kSliceRows);
        int top = 0;
        if (!convertRows(avif, image, from, last, slice, top))
            return false;
        for (int y = from; y < last; ++y) {
            uint32_t* row = slice.data() + size_t(y - top) * size_t(width);
            colour.convertPixels(row, size_t(width));
            ArgbRowOver(row, width, background, row);
            use(y, row);
        }
    }
    return true;
}

// A thumbnail, or the part of a placed picture, summed from the rows as they are converted.
// A picture as stored converts only the rows the part reads, and adds them in order; a turned
// or mirrored one goes through the sums of each shown pixel.
std::optional<Bitmap> thumbnailOf(const AvifFunctions& avif, const avifImage& image,
                                  const DecodeGoal& goal)
{
    const int width = int(image.width), height = int(image.height);
    const int orientation = orientationOf(image);
    if (goal.partOnly() && orientation == 1) {
        RowThumbnail part(width, height, goal.placedWidth, goal.placedHeight, goal.part);
        part.skipTo(part.firstRow());
        if (!convertSlices(avif, image, part.firstRow(), part.endRow(), goal.background,
                           [&](int, const uint32_t* row) { part.addRow(row); }))
            return std::nullopt;
        return part.take();
    }
    GridThumbnail grid = goal.partOnly()
        ? GridThumbnail(width, height, goal.placedWidth, goal.placedHeight, goal.part, orientation)
        : GridThumbnail(width, height, goal.width, goal.height, orientation);
    if (!convertSlices(avif, image, 0, height, goal.background,
                       [&](int y, const uint32_t* row) { grid.addPixels(0, y, row, width); }))
        return std::nullopt;
    return grid.take();
}

}  // namespace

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
    if (goal.thumbnail() || goal.partOnly())
        return thumbnailOf(*avif, *image, goal);
    Bitmap picture;
    picture.width = int(image->width);
    picture.height = int(image->height);
    int top = 0;
    if (!convertRows(*avif, *image, 0, picture.height, picture.pixels, top))
        return std::nullopt;
    // Blue, green, red, alpha bytes are the words 0xAARRGGBB on this little-endian machine.
    ColourConversion(colourOf(*image), ColourLayout::PixelWords)
        .convertPixels(picture.pixels.data(), picture.pixels.size());
    ArgbRowOver(picture.pixels.data(), int(picture.pixels.size()), goal.background,
                picture.pixels.data());
    return FinishDecode(Oriented(Oriented(std::move(picture), rotation(*image)), mirror(*image)),
                        goal);
}
