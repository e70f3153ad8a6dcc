// GIF through giflib: the first frame alone, at its own size, its transparent index over the
// background. The logical screen a file claims is not drawn on: a few bytes may claim a screen
// of 65535 x 65535, and only the frame holds pixels. The work is bounded by the file's size and
// the frame's pixels: a frame more than its data could ever hold is refused from its descriptor,
// rows are decoded one at a time, and a thumbnail of a frame stored without interlacing takes
// each row as it comes, holding no more than one.

#include "platform/image/codecs.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Input {
    std::span<const uint8_t> data;
    size_t at = 0;
};

int readInput(GifFileType* gif, GifByteType* into, int length)
{
    Input& input = *static_cast<Input*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), input.data.size() - input.at);
    std::memcpy(into, input.data.data() + input.at, n);
    input.at += n;
    return int(n);
}

struct Closer {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using Gif = std::unique_ptr<GifFileType, Closer>;

// The most pixels LZW data of this many bytes can give: each code takes 3 bits at the least and
// stands for a string at most one longer than any before it, 4096 at the most.
uint64_t mostPixelsOf(size_t bytes)
{
    const uint64_t codes = uint64_t(bytes) * 8 / 3 + 1;
    return codes * std::min<uint64_t>(codes, 4096);
}

// The first frame's descriptor read, with the transparent index of the control block before it.
struct Frame {
    Gif gif;
    Input input;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int transparent = NO_TRANSPARENT_COLOR;
    std::array<uint32_t, 256> palette{};  // 0xFFRRGGBB; entries the file lacks are black
};

// The frame's own colour table, else the screen's; without either every index is black.
void readPalette(const GifFileType& gif, Frame& frame)
{
    frame.palette.fill(0xFF000000u);
    const ColorMapObject* map = gif.Image.ColorMap ? gif.Image.ColorMap : gif.SColorMap;
    if (!map || !map->Colors)
        return;
    const int count = std::min(map->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        frame.palette[size_t(i)] =
            0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | uint32_t(c.Blue);
    }
}

// Reads up to the first image's descriptor; nothing for a file without one or with a frame we
// do not decode.
std::unique_ptr<Frame> firstFrame(std::span<const uint8_t> data)
{
    auto frame = std::make_unique<Frame>();
    frame->input.data = data;
    int error = 0;
    frame->gif.reset(DGifOpen(&frame->input, readInput, &error));
    GifFileType* gif = frame->gif.get();
    if (!gif)
        return nullptr;
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type != EXTENSION_RECORD_TYPE)
            return nullptr;  // the end before any image
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK)
            return nullptr;
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            frame->transparent = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                return nullptr;
    }
    if (DGifGetImageDesc(gif) != GIF_OK)
        return nullptr;
    frame->width = gif->Image.Width;
    frame->height = gif->Image.Height;
    frame->interlaced = gif->Image.Interlace;
    if (frame->width <= 0 || frame->height <= 0 ||
        !IsDecodableSize(uint64_t(frame->width), uint64_t(frame->height)) ||
        uint64_t(frame->width) * uint64_t(frame->height) > mostPixelsOf(data.size()))
        return nullptr;
    readPalette(*gif, *frame);
    return frame;
}

// Palette indexes of a row as pixels over the background.
void colourRow(const Frame& frame, const GifPixelType* indexes, uint32_t background, uint32_t* out)
{
    for (int x = 0; x < frame.width; ++x)
        out[x] = indexes[x] == frame.transparent ? (background | 0xFF000000u)
                                                 : frame.palette[indexes[x]];
}

// The rows in the order the file stores them, each handed to take with its place in the frame.
template <typename Take>
bool readRows(Frame& frame, Take take)
{
    std::vector<GifPixelType> row(size_t(frame.width));
    static constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.interlaced ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.interlaced ? kPassStart[pass] : 0;
        const int step = frame.interlaced ? kPassStep[pass] : 1;
        for (int y = start; y < frame.height; y += step) {
            if (DGifGetLine(frame.gif.get(), row.data(), frame.width) != GIF_OK)
                return false;
            take(y, row.data());
        }
    }
    return true;
}

}  // namespace

std::optional<ImageSize> ProbeGif(std::span<const uint8_t> data)
{
    const std::unique_ptr<Frame> frame = firstFrame(data);
    if (!frame)
        return std::nullopt;
    return ImageSize{frame->width, frame->height};
}

std::optional<Bitmap> DecodeGif(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    const std::unique_ptr<Frame> frame = firstFrame(data);
    if (!frame)
        return std::nullopt;
    std::vector<uint32_t> pixels(size_t(frame->width));
    if ((goal.thumbnail() || goal.partOnly()) && !frame->interlaced) {
        RowThumbnail thumbnail = goal.partOnly()
            ? RowThumbnail(frame->width, frame->height, goal.placedWidth, goal.placedHeight,
                           goal.part)
            : RowThumbnail(frame->width, frame->height, goal.width, goal.height);
        if (!readRows(*frame,
                      [&](int, const GifPixelType* row) {
                          colourRow(*frame, row, goal.background, pixels.data());
                          thumbnail.addRow(pixels.data());
                      }) ||
            !thumbnail.complete())
            return std::nullopt;
        return thumbnail.take();
    }
    Bitmap picture;
    picture.width = frame->width;
    picture.height = frame->height;
    picture.pixels.resize(size_t(frame->width) * size_t(frame->height));
    if (!readRows(*frame, [&](int y, const GifPixelType* row) {
            colourRow(*frame, row, goal.background,
                      &picture.pixels[size_t(y) * size_t(picture.width)]);
        }))
        return std::nullopt;
    return FinishDecode(std::move(picture), goal);
}
