// Thumbnails decoded straight into the averaging: each row of the file is added into the
// sums of the target row it belongs to as soon as it is read, so neither the file nor the
// decoded picture is ever held whole. The sums are those of StretchAverage, in another
// order, so the result is the same to the bit.

#include "platform/bitmap.h"
#include "platform/bmp_format.h"

#include <algorithm>

namespace {

class ThumbnailSink final : public RowSink {
public:
    ThumbnailSink(const BmpLayout& layout, Bitmap& target)
        : layout_(layout), target_(target), columns_(AverageSpans(layout.width, target.width)),
          rows_(AverageSpans(layout.height, target.height)), sums_(size_t(target.width)),
          step_(layout.order == RowOrder::TopDown ? 1 : -1),
          targetRow_(step_ > 0 ? 0 : target.height - 1)
    {
        if (layout.format != PixelFormat::Bgr24 && layout.format != PixelFormat::Bgrx32)
            scratch_.resize(size_t(layout.width));
    }

    void packedRow(int y, const uint8_t* bytes) override
    {
        switch (layout_.format) {
        case PixelFormat::Bgr24:
            addBgrRow<3>(bytes);
            break;
        case PixelFormat::Bgrx32:
            addBgrRow<4>(bytes);
            break;
        default:
            ConvertRow(layout_, bytes, scratch_.data());
            AddPixelRow(scratch_.data(), columns_, sums_.data());
            break;
        }
        rowDone(y);
    }

    void indexRow(int y, const uint8_t* indexes) override
    {
        const auto& palette = layout_.palette;
        for (int x = 0; x < layout_.width; ++x)
            scratch_[size_t(x)] = palette[indexes[x]];
        AddPixelRow(scratch_.data(), columns_, sums_.data());
        rowDone(y);
    }

private:
    // Sums blue, green, red bytes without converting the row first.
    template <int kBytesPerPixel>
    void addBgrRow(const uint8_t* bytes)
    {
        ChannelSums* sums = sums_.data();
        for (const AverageSpan& column : columns_) {
            const uint8_t* p = bytes + size_t(column.begin) * kBytesPerPixel;
            uint64_t r = 0, g = 0, b = 0;
            for (int x = column.begin; x < column.end; ++x, p += kBytesPerPixel) {
                b += p[0];
                g += p[1];
                r += p[2];
            }
            sums->red += r;
            sums->green += g;
            sums->blue += b;
            ++sums;
        }
    }

    // Rows come in file order, so a target row is complete at the last of its source rows
    // in that order. Where the picture is shorter than the target, neighbouring target rows
    // share one source row and are written together.
    void rowDone(int y)
    {
        if (targetRow_ < 0 || targetRow_ >= target_.height)
            return;
        const AverageSpan span = rows_[size_t(targetRow_)];
        if (y != (step_ > 0 ? span.end - 1 : span.begin))
            return;
        do {
            WriteMeans(sums_.data(), columns_, span.end - span.begin,
                       &target_.pixels[size_t(targetRow_) * size_t(target_.width)]);
            targetRow_ += step_;
        } while (targetRow_ >= 0 && targetRow_ < target_.height &&
                 rows_[size_t(targetRow_)].begin == span.begin);
        std::fill(sums_.begin(), sums_.end(), ChannelSums{});
    }

    const BmpLayout& layout_;
    Bitmap& target_;
    std::vector<AverageSpan> columns_;
    std::vector<AverageSpan> rows_;
    std::vector<ChannelSums> sums_;
    std::vector<uint32_t> scratch_;
    int step_;
    int targetRow_;
};

std::optional<Bitmap> thumbnailFrom(ByteSource& source, int targetWidth, int targetHeight)
{
    if (!FitsBitmapLimit(targetWidth, targetHeight))
        return std::nullopt;
    const std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (!layout)
        return std::nullopt;
    Bitmap target;
    target.width = targetWidth;
    target.height = targetHeight;
    target.pixels.resize(size_t(targetWidth) * size_t(targetHeight));
    ThumbnailSink sink(*layout, target);
    if (!WalkRows(source, *layout, sink))
        return std::nullopt;
    return target;
}

} // namespace

// Decodes bitmap bytes held in memory into a thumbnail.
std::optional<Bitmap> DecodeBmpThumbnail(std::span<const uint8_t> data, int targetWidth,
                                         int targetHeight)
{
    ByteSource source(data);
    return thumbnailFrom(source, targetWidth, targetHeight);
}

// Decodes a bitmap file into a thumbnail, reading it through a bounded window.
std::optional<Bitmap> LoadBmpThumbnail(const std::string& linuxPath, int targetWidth,
                                       int targetHeight)
{
    BmpFile file(linuxPath);
    if (!file.isOpen())
        return std::nullopt;
    ByteSource source(file.fd(), file.size());
    return thumbnailFrom(source, targetWidth, targetHeight);
}
