// Thumbnails decoded straight into the averaging: each row of the file is added into the
// sums of the target row it belongs to as soon as it is read, so neither the file nor the
// decoded picture is ever held whole. The sums are those of StretchAverage, in another
// order, so the result is the same to the bit.

#include "platform/bitmap.h"
#include "platform/bmp_format.h"

#include <algorithm>

namespace {

int bytesPerPixel(PixelFormat format) { return format == PixelFormat::Bgr24 ? 3 : 4; }

bool isBgr(PixelFormat format) { return format == PixelFormat::Bgr24 || format == PixelFormat::Bgrx32; }

class ThumbnailSink final : public RowSink {
public:
    ThumbnailSink(const BmpLayout& layout, Bitmap& target)
        : layout_(layout), target_(target), rows_(AverageSpans(layout.height, target.height)),
          accumulator_(layout.width, target.width, bytesPerPixel(layout.format)),
          step_(layout.order == RowOrder::TopDown ? 1 : -1),
          targetRow_(step_ > 0 ? 0 : target.height - 1)
    {
        if (!isBgr(layout.format))
            scratch_.resize(size_t(layout.width));
    }

    // Blue, green, red bytes are summed as they stand; other formats are converted first.
    void packedRow(int y, const uint8_t* bytes) override
    {
        if (isBgr(layout_.format)) {
            accumulator_.addRow(bytes);
        } else {
            ConvertRow(layout_, bytes, scratch_.data());
            accumulator_.addPixelRow(scratch_.data());
        }
        rowDone(y);
    }

    void indexRow(int y, const uint8_t* indexes) override
    {
        const auto& palette = layout_.palette;
        for (int x = 0; x < layout_.width; ++x)
            scratch_[size_t(x)] = palette[indexes[x]];
        accumulator_.addPixelRow(scratch_.data());
        rowDone(y);
    }

    void blankRow(int y) override
    {
        accumulator_.addUniformRow(layout_.palette[0]);
        rowDone(y);
    }

private:
    uint32_t* targetRow(int ty) { return &target_.pixels[size_t(ty) * size_t(target_.width)]; }

    // Rows come in file order, so a target row is complete at the last of its source rows
    // in that order. Where the picture is shorter than the target, neighbouring target rows
    // share one source row and get the same pixels.
    void rowDone(int y)
    {
        if (targetRow_ < 0 || targetRow_ >= target_.height)
            return;
        const AverageSpan span = rows_[size_t(targetRow_)];
        if (y != (step_ > 0 ? span.end - 1 : span.begin))
            return;
        const uint32_t* written = targetRow(targetRow_);
        accumulator_.writeRow(targetRow(targetRow_));
        for (targetRow_ += step_; targetRow_ >= 0 && targetRow_ < target_.height &&
                                  rows_[size_t(targetRow_)].begin == span.begin;
             targetRow_ += step_)
            std::copy(written, written + target_.width, targetRow(targetRow_));
    }

    const BmpLayout& layout_;
    Bitmap& target_;
    std::vector<AverageSpan> rows_;
    RowAccumulator accumulator_;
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
