// libspng's progressive encoder: one row of RGB bytes handed over at a time.

#include "platform/image/png_encode.h"

#include <spng.h>

#include <memory>
#include <vector>

namespace {

struct ContextFreer {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

int writeStream(spng_ctx*, void* user, void* bytes, size_t length)
{
    const auto* sink = static_cast<const PngByteSink*>(user);
    return (*sink)(static_cast<const uint8_t*>(bytes), length) ? 0 : SPNG_IO_ERROR;
}

// A desktop is mostly runs of one colour and smooth photos; the default level packs them well
// at a fraction of the time of the highest.
bool start(spng_ctx* context, int width, int height, const PngByteSink& sink)
{
    spng_ihdr header{};
    header.width = uint32_t(width);
    header.height = uint32_t(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    return spng_set_png_stream(context, writeStream, const_cast<PngByteSink*>(&sink)) == 0 &&
        spng_set_ihdr(context, &header) == 0 &&
        spng_encode_image(context, nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) == 0;
}

}  // namespace

// The rows in order; the last one finishes the file.
bool EncodePngRows(int width, int height, const PngRowSource& rows, const PngByteSink& sink)
{
    if (width <= 0 || height <= 0)
        return false;
    std::unique_ptr<spng_ctx, ContextFreer> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context || !start(context.get(), width, height, sink))
        return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    std::vector<uint8_t> bytes(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        rows(y, pixels);
        for (size_t x = 0; x < pixels.size(); ++x) {
            bytes[3 * x] = uint8_t(pixels[x] >> 16);
            bytes[3 * x + 1] = uint8_t(pixels[x] >> 8);
            bytes[3 * x + 2] = uint8_t(pixels[x]);
        }
        const int result = spng_encode_row(context.get(), bytes.data(), bytes.size());
        if (result != 0 && !(result == SPNG_EOI && y == height - 1))
            return false;
    }
    return true;
}
