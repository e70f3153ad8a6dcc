// JPEG XL through libjxl, opened at the first such file (platform/opened_library.h): the size from the
// basic info, before any pixel; the first frame as 8-bit sRGB with its orientation applied by
// the library. A thumbnail, or the part of a placed picture, takes the pixels into its sums as
// the library hands them out, never the whole picture.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"
#include "platform/opened_library.h"

#include <jxl/decode.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

#define MURALO_JXL_FUNCTIONS(X)                                                                    \
    X(JxlDecoderCreate)                                                                            \
    X(JxlDecoderDestroy)                                                                           \
    X(JxlDecoderSubscribeEvents)                                                                   \
    X(JxlDecoderSetInput)                                                                          \
    X(JxlDecoderCloseInput)                                                                        \
    X(JxlDecoderProcessInput)                                                                      \
    X(JxlDecoderGetBasicInfo)                                                                      \
    X(JxlDecoderSetPreferredColorProfile)                                                          \
    X(JxlDecoderImageOutBufferSize)                                                                \
    X(JxlDecoderSetImageOutBuffer)                                                                 \
    X(JxlDecoderSetImageOutCallback)                                                               \
    X(JxlDecoderGetICCProfileSize)                                                                 \
    X(JxlDecoderGetColorAsICCProfile)

MURALO_OPENED_FUNCTIONS(JxlFunctions, MURALO_JXL_FUNCTIONS);

constinit OpenedLibrary<JxlFunctions> libjxl(OpenedLibraryId::Jxl, MURALO_JXL_SONAME);

struct DecoderDestroyer {
    decltype(&::JxlDecoderDestroy) destroy = nullptr;
    void operator()(JxlDecoder* decoder) const { destroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroyer>;

// Sides as shown: orientations 5 to 8 turn the picture by a quarter.
ImageSize shownSize(const JxlBasicInfo& info)
{
    if (info.orientation >= JXL_ORIENT_TRANSPOSE)
        return {int(info.ysize), int(info.xsize)};
    return {int(info.xsize), int(info.ysize)};
}

JxlColorEncoding srgb()
{
    JxlColorEncoding encoding{};
    encoding.color_space = JXL_COLOR_SPACE_RGB;
    encoding.white_point = JXL_WHITE_POINT_D65;
    encoding.primaries = JXL_PRIMARIES_SRGB;
    encoding.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    encoding.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    return encoding;
}

// A thumbnail's pixels as libjxl hands them out, a group's piece of a row at a time, added into
// the thumbnail at once: no picture is held.
struct ThumbnailRows {
    GridThumbnail grid;
    std::unique_ptr<ColourConversion> colour;
    uint32_t background;
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> pixels;

    static void take(void* opaque, size_t x, size_t y, size_t count, const void* bytes)
    {
        auto& self = *static_cast<ThumbnailRows*>(opaque);
        self.rgba.assign(static_cast<const uint8_t*>(bytes),
                         static_cast<const uint8_t*>(bytes) + 4 * count);
        self.pixels.resize(count);
        self.colour->convertRow(self.rgba.data(), int(count));
        RgbaRowOver(self.rgba.data(), int(count), self.background, self.pixels.data());
        self.grid.addPixels(int(x), int(y), self.pixels.data(), int(count));
    }
};

// Runs the decoder to the basic info, and with pixels on to the end of the first frame: into
// the picture, or for a thumbnail straight into its sums.
std::optional<Bitmap> run(std::span<const uint8_t> data, const DecodeGoal* goal, ImageSize* size)
{
    const JxlFunctions* jxl = libjxl.functions();
    if (!jxl)
        return std::nullopt;
    Decoder decoder(jxl->JxlDecoderCreate(nullptr), {jxl->JxlDecoderDestroy});
    if (!decoder)
        return std::nullopt;
    JxlDecoder* dec = decoder.get();
    const int events = goal ? JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE
                            : JXL_DEC_BASIC_INFO;
    if (jxl->JxlDecoderSubscribeEvents(dec, events) != JXL_DEC_SUCCESS ||
        jxl->JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS)
        return std::nullopt;
    jxl->JxlDecoderCloseInput(dec);
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
    JxlBasicInfo info{};
    ColourDescription colour;
    Bitmap picture;
    std::unique_ptr<ThumbnailRows> rows;
    while (true) {
        switch (jxl->JxlDecoderProcessInput(dec)) {
        case JXL_DEC_BASIC_INFO: {
            if (jxl->JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS ||
                !IsDecodableSize(info.xsize, info.ysize))
                return std::nullopt;
            *size = shownSize(info);
            if (!goal)
                return Bitmap{};
            break;
        }
        case JXL_DEC_COLOR_ENCODING: {
            // Only a preference: pictures kept in their original profile come out in it.
            const JxlColorEncoding encoding = srgb();
            if (info.num_color_channels == 3)
                jxl->JxlDecoderSetPreferredColorProfile(dec, &encoding);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            // The pixels' own colour space, as libjxl describes it whether the file holds a
            // profile or the code points of a named space: sRGB where the preference took.
            size_t iccBytes = 0;
            if (jxl->JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                 &iccBytes) == JXL_DEC_SUCCESS &&
                iccBytes > 0) {
                colour.icc.resize(iccBytes);
                if (jxl->JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                                        colour.icc.data(),
                                                        iccBytes) != JXL_DEC_SUCCESS)
                    colour.icc.clear();
            }
            if (goal->thumbnail() || goal->partOnly()) {
                rows.reset(new ThumbnailRows{
                    goal->partOnly()
                        ? GridThumbnail(size->width, size->height, goal->placedWidth,
                                        goal->placedHeight, goal->part)
                        : GridThumbnail(size->width, size->height, goal->width, goal->height),
                    std::make_unique<ColourConversion>(colour, ColourLayout::Rgba),
                    goal->background,
                    {},
                    {}});
                if (jxl->JxlDecoderSetImageOutCallback(dec, &format, ThumbnailRows::take,
                                                       rows.get()) != JXL_DEC_SUCCESS)
                    return std::nullopt;
                break;
            }
            size_t bytes = 0;
            picture.width = size->width;
            picture.height = size->height;
            picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
            if (jxl->JxlDecoderImageOutBufferSize(dec, &format, &bytes) != JXL_DEC_SUCCESS ||
                bytes != picture.pixels.size() * 4 ||
                jxl->JxlDecoderSetImageOutBuffer(dec, &format, picture.pixels.data(), bytes) !=
                    JXL_DEC_SUCCESS)
                return std::nullopt;
            break;
        }
        case JXL_DEC_FULL_IMAGE: {
            if (rows)
                return rows->grid.take();
            uint8_t* bytes = reinterpret_cast<uint8_t*>(picture.pixels.data());
            ColourConversion(colour, ColourLayout::Rgba)
                .convertPixels(picture.pixels.data(), picture.pixels.size());
            RgbaRowOver(bytes, int(picture.pixels.size()), goal->background, picture.pixels.data());
            return picture;
        }
        default:
            // An error, input that ends early, or a file without a frame.
            return std::nullopt;
        }
    }
}

}  // namespace

std::optional<ImageSize> ProbeJxl(std::span<const uint8_t> data)
{
    ImageSize size;
    if (!run(data, nullptr, &size))
        return std::nullopt;
    return size;
}

std::optional<Bitmap> DecodeJxl(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    ImageSize size;
    std::optional<Bitmap> picture = run(data, &goal, &size);
    if (!picture || goal.partOnly())
        return picture;
    return FinishDecode(std::move(*picture), goal);
}
