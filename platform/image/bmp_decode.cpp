// The Windows bitmap decoder: the rows of every pixel format, run-length data (RLE4, RLE8 and
// OS/2's RLE24), alpha over the background, and the whole picture decoded row by row.
//
// Rules where the data goes wrong: run-length data is drawn as far as it goes: runs past the
// right edge are clipped (they do not wrap), data past the top is ignored, and pixels it never
// draws, including everything after a missing end-of-bitmap or a cut command, take the first
// palette colour (index 0), or black in RLE24.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"
#include "platform/image/placed_picture.h"
#include "platform/image/bmp_run_length.h"
#include "platform/image/codecs.h"
#include "platform/image/colour.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

uint32_t le16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

bool walkPackedRows(ByteSource& source, const BmpLayout& layout, RowSink& sink)
{
    const int height = layout.height;
    for (int i = 0; i < height; ++i) {
        const int y = layout.order == RowOrder::TopDown ? i : height - 1 - i;
        if (!sink.wantsRow(y))
            continue;
        const uint8_t* row = source.bytesAt(layout.pixelOffset + uint64_t(i) * layout.stride,
                                            size_t(layout.rowBytes));
        if (!row)
            return false;
        sink.packedRow(y, row);
    }
    return true;
}

template <int kBytesPerPixel>
void convertBgr(const uint8_t* bytes, uint32_t* pixels, int width)
{
    for (int x = 0; x < width; ++x, bytes += kBytesPerPixel)
        pixels[x] = opaque(bytes[2], bytes[1], bytes[0]);
}

template <uint32_t (*kRead)(const uint8_t*), int kBytes>
void convertMasked(const BmpLayout& layout, const uint8_t* bytes, uint32_t* pixels)
{
    const int width = layout.width;
    if (!layout.hasAlpha()) {
        for (int x = 0; x < width; ++x, bytes += kBytes) {
            const uint32_t v = kRead(bytes);
            pixels[x] = opaque(layout.red.level(v), layout.green.level(v), layout.blue.level(v));
        }
        return;
    }
    for (int x = 0; x < width; ++x, bytes += kBytes) {
        const uint32_t v = kRead(bytes);
        pixels[x] = OverBackground(layout.red.level(v), layout.green.level(v), layout.blue.level(v),
                                   layout.alpha.level(v), layout.background);
    }
}

// 64-bit pixels hold linear light, 1.0 at 8192 (Windows' s2.13): each value to an sRGB level.
const std::vector<uint8_t>& linearToSrgb()
{
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(65536);
        for (uint32_t v = 0; v < 65536; ++v) {
            const double light = std::clamp(int16_t(v) / 8192.0, 0.0, 1.0);
            const double encoded =
                light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
            t[v] = uint8_t(std::lround(encoded * 255));
        }
        return t;
    }();
    return table;
}

void convertBgra64(const BmpLayout& layout, const uint8_t* bytes, uint32_t* pixels)
{
    const std::vector<uint8_t>& srgb = linearToSrgb();
    for (int x = 0; x < layout.width; ++x, bytes += 8) {
        const uint32_t alpha =
            uint32_t(std::lround(std::clamp(int16_t(le16(bytes + 6)) / 8192.0, 0.0, 1.0) * 255));
        pixels[x] = OverBackground(srgb[le16(bytes + 4)], srgb[le16(bytes + 2)], srgb[le16(bytes)],
                                   alpha, layout.background);
    }
}

// Fills the decoded picture row by row, its colours converted where its profile asks: the
// whole picture, or the part of it at its own size that the bitmap holds (its rows, of its
// columns).
class BitmapSink final : public RowSink {
public:
    BitmapSink(const BmpLayout& layout, Bitmap& bitmap, const ColourConversion* colour,
               const PixelRect& part)
        : layout_(layout), bitmap_(bitmap), colour_(colour), part_(part)
    {
        if (part.width < layout.width)
            scratch_.resize(size_t(layout.width));
    }

    bool wantsRow(int y) const override { return y >= part_.top && y < part_.top + part_.height; }

    // Run-length walks hand every row over, wanted or not.
    void packedRow(int y, const uint8_t* bytes) override
    {
        if (!wantsRow(y))
            return;
        uint32_t* out = scratch_.empty() ? row(y) : scratch_.data();
        ConvertRow(layout_, bytes, out);
        done(y, out);
    }

    void indexRow(int y, const uint8_t* indexes) override
    {
        if (!wantsRow(y))
            return;
        uint32_t* out = scratch_.empty() ? row(y) : scratch_.data();
        for (int x = 0; x < layout_.width; ++x)
            out[x] = layout_.palette[indexes[x]];
        done(y, out);
    }

    void blankRow(int y) override
    {
        if (!wantsRow(y))
            return;
        uint32_t* out = row(y);
        std::fill(out, out + bitmap_.width, layout_.palette[0]);
    }

    // Only the rows of the part, of the millions a small file may claim.
    void blankRows(int y, int count) override
    {
        const int64_t lowest = std::max<int64_t>(y - count + 1, part_.top);
        const int64_t highest = std::min<int64_t>(y, part_.top + part_.height - 1);
        for (int64_t row = highest; row >= lowest; --row)
            blankRow(int(row));
    }

private:
    uint32_t* row(int y)
    {
        return bitmap_.pixels.data() + size_t(y - part_.top) * size_t(bitmap_.width);
    }

    // The row's part, its colours converted.
    void done(int y, const uint32_t* pixels)
    {
        uint32_t* out = row(y);
        if (pixels != out)
            std::copy_n(pixels + part_.left, bitmap_.width, out);
        if (colour_)
            colour_->convertPixels(out, size_t(bitmap_.width));
    }

    const BmpLayout& layout_;
    Bitmap& bitmap_;
    const ColourConversion* colour_;
    PixelRect part_;
    std::vector<uint32_t> scratch_;  // a whole row, where only some of its columns are kept
};

// Adds the rows the part of a placed picture reads into its sums, as pixels; an uncompressed
// row it does not read is not read from the file either.
class PlacedSink final : public RowSink {
public:
    PlacedSink(const BmpLayout& layout, RowThumbnail& part, const ColourConversion* colour)
        : layout_(layout), part_(part), colour_(colour), row_(size_t(layout.width))
    {
    }

    bool wantsRow(int y) const override { return y >= part_.firstRow() && y < part_.endRow(); }

    void packedRow(int y, const uint8_t* bytes) override
    {
        if (!wantsRow(y))
            return;
        ConvertRow(layout_, bytes, row_.data());
        if (colour_)
            colour_->convertPixels(row_.data(), row_.size());
        add(y);
    }

    void indexRow(int y, const uint8_t* indexes) override
    {
        if (!wantsRow(y))
            return;
        for (int x = 0; x < layout_.width; ++x)
            row_[size_t(x)] = layout_.palette[indexes[x]];
        add(y);
    }

    void blankRow(int y) override { blankRows(y, 1); }

    // Only the rows the part reads, of the millions a small file may claim, the row drawn once.
    void blankRows(int y, int count) override
    {
        const int highest = std::min(y, part_.endRow() - 1);
        const int lowest = std::max(y - count + 1, part_.firstRow());
        if (highest < lowest)
            return;
        std::fill(row_.begin(), row_.end(), layout_.palette[0]);
        for (int row = highest; row >= lowest; --row)
            add(row);
    }

private:
    void add(int y)
    {
        part_.skipTo(y);
        part_.addRow(row_.data());
    }

    const BmpLayout& layout_;
    RowThumbnail& part_;
    const ColourConversion* colour_;
    std::vector<uint32_t> row_;
};

// OS/2's RLE24: RLE8's commands with a colour of three bytes (blue, green, red) where RLE8 has
// an index; a literal's pixels are padded to two bytes. Rows come as rows of blue, green, red
// bytes, every one of them (undrawn pixels black), from the bottom.
class Rle24Walk {
public:
    Rle24Walk(ByteSource& source, const BmpLayout& layout, RowSink& sink)
        : source_(source), layout_(layout), sink_(sink), at_(layout.pixelOffset),
          row_(size_t(layout.width) * 3 + 3, 0)
    {
    }

    void walk()
    {
        while (line_ < layout_.height && command()) {
        }
        while (line_ < layout_.height)
            endOfLine();
    }

private:
    const uint8_t* take(size_t length)
    {
        const uint8_t* bytes = source_.bytesAt(at_, length);
        if (bytes)
            at_ += length;
        return bytes;
    }

    void put(int count, const uint8_t* colour, size_t step)
    {
        const int n = std::min(count, layout_.width - x_);
        for (int i = 0; i < n; ++i, colour += step)
            std::memcpy(row_.data() + 3 * size_t(x_ + i), colour, 3);
        x_ += std::max(n, 0);
    }

    bool command()
    {
        const uint8_t* code = take(2);
        if (!code)
            return false;
        const int count = code[0], value = code[1];
        if (count > 0) {
            uint8_t colour[3] = {uint8_t(value), 0, 0};
            const uint8_t* rest = take(2);
            if (!rest)
                return false;
            colour[1] = rest[0];
            colour[2] = rest[1];
            put(count, colour, 0);
            return true;
        }
        if (value == 0) {
            endOfLine();
            return true;
        }
        if (value == 1)
            return false;
        if (value == 2) {
            const uint8_t* offset = take(2);
            if (!offset)
                return false;
            const int column = x_;
            for (int up = offset[1]; up > 0 && line_ < layout_.height; --up)
                endOfLine();
            x_ = std::min(column + offset[0], layout_.width);
            return true;
        }
        const size_t bytes = size_t(value) * 3;
        const uint8_t* literal = take(bytes + (bytes & 1));
        if (!literal)
            return false;
        put(value, literal, 3);
        return true;
    }

    void endOfLine()
    {
        sink_.packedRow(layout_.height - 1 - line_, row_.data());
        std::fill(row_.begin(), row_.end(), uint8_t(0));
        ++line_;
        x_ = 0;
    }

    ByteSource& source_;
    const BmpLayout& layout_;
    RowSink& sink_;
    uint64_t at_;
    std::vector<uint8_t> row_;
    int line_ = 0;
    int x_ = 0;
};

// The whole picture, or the part given of it at its own size.
std::optional<Bitmap> decodeFrom(ByteSource& source, uint32_t background,
                                 std::optional<PixelRect> part = std::nullopt)
{
    std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (!layout || IsEmbedded(layout->format))
        return std::nullopt;
    const PixelRect shown = part.value_or(PixelRect{0, 0, layout->width, layout->height});
    if (!IsPartOf(shown, layout->width, layout->height))
        return std::nullopt;
    layout->background = background;
    const std::unique_ptr<ColourConversion> colour = TakeBmpColourSpace(source, *layout);
    Bitmap bitmap;
    bitmap.width = int(shown.width);
    bitmap.height = int(shown.height);
    bitmap.pixels.resize(size_t(shown.width) * size_t(shown.height));
    const BmpLayout rows = RowLayoutOf(*layout);
    BitmapSink sink(rows, bitmap, colour.get(), shown);
    if (!WalkRows(source, *layout, sink))
        return std::nullopt;
    return bitmap;
}

}  // namespace

// Converts one uncompressed row, one loop per format.
void ConvertRow(const BmpLayout& layout, const uint8_t* bytes, uint32_t* pixels)
{
    const int width = layout.width;
    const auto& palette = layout.palette;
    switch (layout.format) {
    case PixelFormat::Indexed1:
        for (int x = 0; x < width; ++x)
            pixels[x] = palette[(bytes[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case PixelFormat::Indexed2:
        for (int x = 0; x < width; ++x)
            pixels[x] = palette[(bytes[x >> 2] >> (6 - 2 * (x & 3))) & 3];
        break;
    case PixelFormat::Indexed4:
        for (int x = 0; x < width; ++x)
            pixels[x] = palette[(bytes[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
    case PixelFormat::Indexed8:
        for (int x = 0; x < width; ++x)
            pixels[x] = palette[bytes[x]];
        break;
    case PixelFormat::Masks16:
        convertMasked<le16, 2>(layout, bytes, pixels);
        break;
    case PixelFormat::Bgr24:
        convertBgr<3>(bytes, pixels, width);
        break;
    case PixelFormat::Bgrx32:
        convertBgr<4>(bytes, pixels, width);
        break;
    case PixelFormat::Masks32:
        convertMasked<le32, 4>(layout, bytes, pixels);
        break;
    case PixelFormat::Bgra64:
        convertBgra64(layout, bytes, pixels);
        break;
    case PixelFormat::Rle4:
    case PixelFormat::Rle8:
    case PixelFormat::Rle24:
    case PixelFormat::Huffman1D:
    case PixelFormat::EmbeddedJpeg:
    case PixelFormat::EmbeddedPng:
        break;
    }
}

std::unique_ptr<ColourConversion> TakeBmpColourSpace(ByteSource& source, BmpLayout& layout)
{
    // Profiles are a few KiB; a claim beyond any real one is taken for none.
    constexpr uint64_t kMaxProfileBytes = 4 * 1024 * 1024;
    if (layout.colourSpace != BmpColourSpace::Embedded || layout.profileBytes == 0 ||
        layout.profileBytes > kMaxProfileBytes)
        return nullptr;
    const uint8_t* bytes = source.bytesAt(layout.profileOffset, size_t(layout.profileBytes));
    if (!bytes)
        return nullptr;
    ColourDescription description;
    description.icc.assign(bytes, bytes + layout.profileBytes);
    auto colour = std::make_unique<ColourConversion>(description, ColourLayout::PixelWords);
    if (!colour->converts())
        return nullptr;
    if (IsIndexed(layout.format)) {
        colour->convertPixels(layout.palette.data(), layout.palette.size());
        return nullptr;
    }
    return colour;
}

// Reads the head of the source and parses it.
std::optional<BmpLayout> ReadBmpLayout(ByteSource& source)
{
    const size_t length = size_t(std::min<uint64_t>(source.size(), kBmpHeadBytes));
    if (length == 0)
        return std::nullopt;
    const uint8_t* head = source.bytesAt(0, length);
    if (!head)
        return std::nullopt;
    return ParseBmpLayout(std::span<const uint8_t>(head, length), source.size());
}

// Hands out the rows of every kind of pixel data; the embedded kinds have none.
bool WalkRows(ByteSource& source, const BmpLayout& layout, RowSink& sink)
{
    if (IsEmbedded(layout.format))
        return false;
    if (layout.format == PixelFormat::Rle24) {
        Rle24Walk(source, layout, sink).walk();
        return true;
    }
    if (layout.format == PixelFormat::Huffman1D) {
        WalkHuffmanRows(source, layout, sink);
        return true;
    }
    if (!IsRunLength(layout.format))
        return walkPackedRows(source, layout, sink);
    RunLengthWalk<RowSink>(source, layout, sink).walk();
    return true;
}

// Decodes bitmap bytes held in memory.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> data, uint32_t background)
{
    ByteSource source(data);
    return decodeFrom(source, background);
}

// At its own size the part's pixels are copied; at another size its rows are added into its
// sums as they come.
std::optional<Bitmap> BmpFilePart(const BmpFile& file, int64_t placedWidth, int64_t placedHeight,
                                  const PixelRect& part, uint32_t background)
{
    if (!file.isOpen() || !IsPartOf(part, placedWidth, placedHeight))
        return std::nullopt;
    ByteSource source(file.fd(), file.size());
    std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (!layout || IsEmbedded(layout->format))
        return std::nullopt;
    if (placedWidth == layout->width && placedHeight == layout->height)
        return decodeFrom(source, background, part);
    layout->background = background;
    const std::unique_ptr<ColourConversion> colour = TakeBmpColourSpace(source, *layout);
    const BmpLayout rows = RowLayoutOf(*layout);
    RowThumbnail placed(layout->width, layout->height, placedWidth, placedHeight, part,
                        layout->order);
    PlacedSink sink(rows, placed, colour.get());
    if (!WalkRows(source, *layout, sink) || !placed.complete())
        return std::nullopt;
    return placed.take();
}

// Decodes a bitmap file, read through a window rather than whole.
std::optional<Bitmap> LoadBmpFile(const std::string& linuxPath, uint32_t background)
{
    BmpFile file(linuxPath);
    if (!file.isOpen())
        return std::nullopt;
    ByteSource source(file.fd(), file.size());
    return decodeFrom(source, background);
}
