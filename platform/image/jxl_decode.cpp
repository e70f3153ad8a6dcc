// JPEG XL through libjxl, opened at the first such file (platform/opened_library.h): the size from the
// basic info, before any pixel; the first frame as 8-bit sRGB, turned by its orientation. The
// pixels are taken as the library hands them out, a group's piece of a row at a time, in
// floating point: libjxl 0.7 renders a frame piece by piece only into a callback of floats (one
// of bytes gets the whole frame rendered in floats first, some 12 bytes a pixel), and only where
// it need not turn the picture itself, so the orientation is applied here. A thumbnail, or the
// part of a placed picture, adds the pieces into its sums at once, never the whole picture; the
// whole picture is assembled from them.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"
#include "platform/image/decode_threads.h"
#include "platform/opened_library.h"

#include <jxl/decode.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

#define MURALO_JXL_FUNCTIONS(X)                                                                    \
    X(JxlDecoderCreate)                                                                            \
    X(JxlDecoderDestroy)                                                                           \
    X(JxlDecoderSubscribeEvents)                                                                   \
    X(JxlDecoderSetKeepOrientation)                                                                \
    X(JxlDecoderSetParallelRunner)                                                                 \
    X(JxlDecoderSetInput)                                                                          \
    X(JxlDecoderCloseInput)                                                                        \
    X(JxlDecoderProcessInput)                                                                      \
    X(JxlDecoderGetBasicInfo)                                                                      \
    X(JxlDecoderSetPreferredColorProfile)                                                          \
    X(JxlDecoderSetMultithreadedImageOutCallback)                                                  \
    X(JxlDecoderGetICCProfileSize)                                                                 \
    X(JxlDecoderGetColorAsICCProfile)

MURALO_OPENED_FUNCTIONS(JxlFunctions, MURALO_JXL_FUNCTIONS);

constinit OpenedLibrary<JxlFunctions> libjxl(OpenedLibraryId::Jxl, MURALO_JXL_SONAME);

// The destroy function comes from the opened library, so the deleter carries its pointer.
// unique_ptr does not call the deleter for a null decoder, which keeps the default null harmless.
struct DecoderDestroyer {
    decltype(&::JxlDecoderDestroy) destroy = nullptr;
    void operator()(JxlDecoder* decoder) const { destroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderDestroyer>;

// Orientations 5 to 8 turn the picture by a quarter: its sides as shown swap. What a decode
// holds, measured on 4032 x 3024 pictures: libjxl 0.7 keeps, for the filters of a lossy frame
// rendered piece by piece, the borders of every group, some 2 bytes a pixel, and 4 MiB beside
// (a lossless one half of that); a frame of an animation may be kept for later ones, and is then
// rendered whole in floats, 12 bytes a pixel. The file is read whole.
ImageSize shownSize(const JxlBasicInfo& info)
{
    const int width = int(info.xsize), height = int(info.ysize);
    ImageSize size{width, height};
    if (SwapsSides(int(info.orientation)))
        std::swap(size.width, size.height);
    size.decodeBytes = PixelBytes(width, height, info.have_animation ? 14 : 2, 4 << 20);
    size.readWhole = true;
    return size;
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

// A sample of 0 to 1 as a byte, halves up; what lies outside (and NaN) is clamped.
uint8_t toByte(float sample)
{
    return sample > 0.f ? (sample < 1.f ? uint8_t(sample * 255.f + 0.5f) : 255) : 0;
}

// The pieces as libjxl hands them out, turned into opaque pixels of the stored picture and
// given to `into`. With a parallel runner several threads hand pieces out at once, each with a
// row of its own to convert in.
struct Pieces {
    const ColourConversion* colour = nullptr;
    uint32_t background = 0;
    std::function<void(size_t x, size_t y, const uint32_t* pixels, size_t count)> into;
    std::vector<std::vector<uint8_t>> rgba;  // a row for each thread
    std::vector<std::vector<uint32_t>> pixels;

    static void* init(void* opaque, size_t threads, size_t pixelsPerThread)
    {
        auto& self = *static_cast<Pieces*>(opaque);
        self.rgba.assign(threads, std::vector<uint8_t>(4 * pixelsPerThread));
        self.pixels.assign(threads, std::vector<uint32_t>(pixelsPerThread));
        return opaque;
    }

    static void run(void* opaque, size_t thread, size_t x, size_t y, size_t count,
                    const void* samples)
    {
        auto& self = *static_cast<Pieces*>(opaque);
        const float* in = static_cast<const float*>(samples);
        uint8_t* rgba = self.rgba[thread].data();
        for (size_t i = 0; i < 4 * count; ++i)
            rgba[i] = toByte(in[i]);
        self.colour->convertRow(rgba, int(count));
        uint32_t* out = self.pixels[thread].data();
        RgbaRowOver(rgba, int(count), self.background, out);
        self.into(x, y, out, count);
    }

    // libjxl 0.7 takes no callbacks without this one; the rows go with the decode.
    static void destroy(void*) {}
};

// libjxl's parallel work on the threads this decode may take.
JxlParallelRetCode runParallel(void* opaque, void* jxlOpaque, JxlParallelRunInit init,
                               JxlParallelRunFunction function, uint32_t first, uint32_t end)
{
    const int threads = *static_cast<const int*>(opaque);
    if (init(jxlOpaque, size_t(threads)) != 0)
        return -1;
    RunOnThreads(threads, first, end,
                 [&](uint32_t i, int thread) { function(jxlOpaque, i, size_t(thread)); });
    return 0;
}

// The pixels' own colour space, as libjxl describes it whether the file holds a profile or the
// code points of a named space: sRGB where the preference took.
ColourDescription outputColour(const JxlFunctions& jxl, JxlDecoder* dec)
{
    ColourDescription colour;
    size_t iccBytes = 0;
    if (jxl.JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &iccBytes) ==
            JXL_DEC_SUCCESS &&
        iccBytes > 0) {
        colour.icc.resize(iccBytes);
        if (jxl.JxlDecoderGetColorAsICCProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                               colour.icc.data(), iccBytes) != JXL_DEC_SUCCESS)
            colour.icc.clear();
    }
    return colour;
}

// Where the pieces of a decode go: a thumbnail's sums (one thread at a time), or the stored
// picture, whose pieces never overlap.
struct Destination {
    std::optional<GridThumbnail> grid;
    std::mutex gridMutex;
    Bitmap stored;

    void start(const JxlBasicInfo& info, const DecodeGoal& goal)
    {
        if (goal.partOnly()) {
            grid.emplace(int(info.xsize), int(info.ysize), goal.placedWidth, goal.placedHeight,
                         goal.part, int(info.orientation));
            return;
        }
        if (goal.thumbnail()) {
            grid.emplace(int(info.xsize), int(info.ysize), goal.width, goal.height,
                         int(info.orientation));
            return;
        }
        stored.width = int(info.xsize);
        stored.height = int(info.ysize);
        stored.pixels.resize(size_t(stored.width) * size_t(stored.height));
    }

    void add(size_t x, size_t y, const uint32_t* pixels, size_t count)
    {
        if (grid) {
            std::lock_guard lock(gridMutex);
            grid->addPixels(int(x), int(y), pixels, int(count));
            return;
        }
        std::copy_n(pixels, count, stored.pixels.begin() + ptrdiff_t(y * size_t(stored.width) + x));
    }

    Bitmap finish(int orientation)
    {
        return grid ? grid->take() : Oriented(std::move(stored), orientation);
    }
};

// Runs the decoder to the basic info, and with pixels on to the end of the first frame.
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
    const int threads = DecodeThreadsHere();
    if (jxl->JxlDecoderSubscribeEvents(dec, events) != JXL_DEC_SUCCESS ||
        jxl->JxlDecoderSetKeepOrientation(dec, JXL_TRUE) != JXL_DEC_SUCCESS ||
        (threads > 1 &&
         jxl->JxlDecoderSetParallelRunner(dec, runParallel, const_cast<int*>(&threads)) !=
             JXL_DEC_SUCCESS) ||
        jxl->JxlDecoderSetInput(dec, data.data(), data.size()) != JXL_DEC_SUCCESS)
        return std::nullopt;
    jxl->JxlDecoderCloseInput(dec);
    const JxlPixelFormat format{4, JXL_TYPE_FLOAT, JXL_NATIVE_ENDIAN, 0};
    JxlBasicInfo info{};
    std::unique_ptr<ColourConversion> colour;
    Destination destination;
    Pieces pieces;
    while (true) {
        switch (jxl->JxlDecoderProcessInput(dec)) {
        case JXL_DEC_BASIC_INFO:
            if (jxl->JxlDecoderGetBasicInfo(dec, &info) != JXL_DEC_SUCCESS ||
                !IsDecodableSize(info.xsize, info.ysize))
                return std::nullopt;
            *size = shownSize(info);
            if (!goal)
                return Bitmap{};
            break;
        case JXL_DEC_COLOR_ENCODING: {
            // Only a preference: pictures kept in their original profile come out in it.
            const JxlColorEncoding encoding = srgb();
            if (info.num_color_channels == 3)
                jxl->JxlDecoderSetPreferredColorProfile(dec, &encoding);
            break;
        }
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            colour =
                std::make_unique<ColourConversion>(outputColour(*jxl, dec), ColourLayout::Rgba);
            destination.start(info, *goal);
            pieces.colour = colour.get();
            pieces.background = goal->background;
            pieces.into = [&](size_t x, size_t y, const uint32_t* pixels, size_t count) {
                destination.add(x, y, pixels, count);
            };
            if (jxl->JxlDecoderSetMultithreadedImageOutCallback(dec, &format, Pieces::init,
                                                                Pieces::run, Pieces::destroy,
                                                                &pieces) != JXL_DEC_SUCCESS)
                return std::nullopt;
            break;
        case JXL_DEC_FULL_IMAGE:
            return destination.finish(int(info.orientation));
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
