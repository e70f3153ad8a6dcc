// Thumbnails decoded straight into the averaging: each row of the file is added into the
// sums of the target row it belongs to as soon as it is read, so neither the file nor the
// decoded picture is ever held whole. The sums are exact, only added in another order than
// StretchAverage adds them, so the result is the same to the bit.
//
// A page of thumbnails reads each file once; adding up its rows must cost less than reading
// them. Two ways of adding, by what a row holds:
// - Blue, green, red bytes (24- and 32-bit files, and the pixels 16-bit and masked files
//   convert to) go byte by byte into 16-bit lanes, one per byte of a row, four rows a pass
//   where the file's rows lie together: a loop the compiler vectorises, compiled for each
//   width of vector unit the processor may have. The lanes are spread over the target
//   columns once per target row.
// - Palette indexes (1-, 4- and 8-bit files) go along each target column's span through a
//   palette of packed channels, one 64-bit addition a pixel and no lanes at all.
// - Run-length rows are not drawn: a run goes into the columns it covers as one multiple
//   of its packed colour each, a literal's pixels into theirs, read straight from the file.
//   Where the processor has AVX2, RLE4 rows are drawn instead, an index a byte and a
//   command a fixed piece, and each column's span summed 32 pixels a step, four rows at once.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_byte_lanes.h"
#include "platform/image/bmp_format.h"
#include "platform/image/bmp_run_columns.h"
#include "platform/image/bmp_run_length.h"
#include "platform/image/bmp_thumbnail_sums.h"
#include "platform/image/colour.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

thread_local bool wideVectorsAllowed = true;
thread_local bool avx512Allowed = true;

ByteOrder byteOrderOf(PixelFormat format)
{
    if (format == PixelFormat::Bgr24)
        return kBgr24;
    return format == PixelFormat::Bgrx32 ? kBgrx32 : kPixelWord;
}

// One index byte a pixel from the packed 1-, 2- and 4-bit rows.
void unpackIndexes(const BmpLayout& layout, const uint8_t* bytes, uint8_t* indexes)
{
    if (layout.format == PixelFormat::Indexed1) {
        for (int x = 0; x < layout.width; ++x)
            indexes[x] = (bytes[x >> 3] >> (7 - (x & 7))) & 1;
    } else if (layout.format == PixelFormat::Indexed2) {
        for (int x = 0; x < layout.width; ++x)
            indexes[x] = (bytes[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    } else {
        for (int x = 0; x < layout.width; ++x)
            indexes[x] = (bytes[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    }
}

class ThumbnailSink final : public RowSink {
public:
    // Rows whose colours a profile converts go the way of the formats converted first.
    ThumbnailSink(const BmpLayout& layout, Bitmap& target, const ColourConversion* colour)
        : layout_(layout), target_(target), rows_(AverageSpans(layout.height, target.height)),
          sums_(layout.width, target.width), indexed_(IsIndexed(layout.format)), colour_(colour),
          lanes_(indexed_ ? 0 : layout.width, colour ? kPixelWord : byteOrderOf(layout.format),
                 sums_),
          packed_(indexed_ ? std::make_unique<PackedColumns>(layout.palette, sums_) : nullptr),
          step_(layout.order == RowOrder::TopDown ? 1 : -1),
          targetRow_(step_ > 0 ? 0 : target.height - 1)
    {
        if ((layout.format == PixelFormat::Rle8 || layout.format == PixelFormat::Rle4) &&
            packed_->takesRuns(sums_, layout.width)) {
            runs_ = true;
            packed_->prepareRuns(sums_, layout.width, layout.format == PixelFormat::Rle4);
        }
        if (layout.format == PixelFormat::Indexed1 || layout.format == PixelFormat::Indexed2 ||
            layout.format == PixelFormat::Indexed4)
            indexes_.resize(size_t(layout.width));
        else if (!indexed_ &&
                 (colour ||
                  (layout.format != PixelFormat::Bgr24 && layout.format != PixelFormat::Bgrx32)))
            pixels_.resize(size_t(layout.width));
    }

    // Blue, green, red bytes and 8-bit indexes are added as they stand; other formats are
    // converted first.
    void packedRow(int y, const uint8_t* bytes) override
    {
        if (!indexes_.empty()) {
            unpackIndexes(layout_, bytes, indexes_.data());
            packed_->addIndexes(indexes_.data(), sums_);
        } else if (indexed_) {
            packed_->addIndexes(bytes, sums_);
        } else if (!pixels_.empty()) {
            ConvertRow(layout_, bytes, pixels_.data());
            if (colour_)
                colour_->convertPixels(pixels_.data(), pixels_.size());
            lanes_.add(reinterpret_cast<const uint8_t*>(pixels_.data()), sums_);
        } else {
            lanes_.add(bytes, sums_);
        }
        rowDone(y);
    }

    void indexRow(int y, const uint8_t* indexes) override
    {
        packed_->addIndexes(indexes, sums_);
        rowDone(y);
    }

    bool takesRuns() const override { return runs_; }
    void runPixels(int x, int count, uint8_t value) override { packed_->addRun(x, count, value); }
    void literalPixels(int x, const uint8_t* bytes, int count) override
    {
        packed_->addLiteral(x, bytes, count);
    }
    uint64_t plainCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x) override
    {
        return packed_->plainCommands(bytes, at, last, x);
    }
    void runRowDone(int y) override
    {
        packed_->finishRunRow(sums_);
        rowDone(y);
    }

    void blankRow(int y) override { blankRows(y, 1); }

    // A run of blank rows costs a step per target row it touches, not per row.
    void blankRows(int y, int count) override
    {
        while (count > 0) {
            const int n = std::min(count, rowsToEndOfTargetRow(y));
            packed_->addFirstColour(sums_, n);
            y += step_ * (n - 1);
            rowDone(y);
            y += step_;
            count -= n;
        }
    }

    // count blue, green, red rows from y on, in file order, stride bytes apart.
    void bgrRows(int y, const uint8_t* bytes, size_t stride, int count)
    {
        while (count > 0) {
            const int n = std::min(count, rowsToEndOfTargetRow(y));
            lanes_.addRows(bytes, stride, n, sums_);
            y += step_ * (n - 1);
            rowDone(y);
            y += step_;
            bytes += size_t(n) * stride;
            count -= n;
        }
    }

    // Of count rows from y on, in file order, the most that end where a target row ends;
    // all count where none ends among them.
    int wholeTargetRows(int y, int count) const
    {
        int whole = 0;
        for (int t = targetRow_; t >= 0 && t < target_.height; t += step_) {
            const AverageSpan span = rows_[size_t(t)];
            const int toEnd = step_ > 0 ? span.end - y : y - span.begin + 1;
            if (toEnd > count)
                break;
            whole = std::max(whole, toEnd);
        }
        return whole > 0 ? whole : count;
    }

private:
    uint32_t* targetRow(int ty) { return &target_.pixels[size_t(ty) * size_t(target_.width)]; }

    // The rows from y on, in file order, up to the one that completes the target row.
    int rowsToEndOfTargetRow(int y) const
    {
        if (targetRow_ < 0 || targetRow_ >= target_.height)
            return std::numeric_limits<int>::max();
        const AverageSpan span = rows_[size_t(targetRow_)];
        return step_ > 0 ? span.end - y : y - span.begin + 1;
    }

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
        if (indexed_)
            packed_->flush(sums_);
        else
            lanes_.flush(sums_);
        const uint32_t* written = targetRow(targetRow_);
        sums_.write(targetRow(targetRow_));
        for (targetRow_ += step_; targetRow_ >= 0 && targetRow_ < target_.height &&
             rows_[size_t(targetRow_)].begin == span.begin;
             targetRow_ += step_)
            std::copy(written, written + target_.width, targetRow(targetRow_));
    }

    const BmpLayout& layout_;
    Bitmap& target_;
    std::vector<AverageSpan> rows_;
    ColumnSums sums_;
    bool indexed_;
    const ColourConversion* colour_;
    ByteLanes lanes_;  // no lanes for indexed rows
    // Only for rows of indexes: its tables take 8 KiB, which on every page worker's stack would
    // stay resident for the worker's life.
    std::unique_ptr<PackedColumns> packed_;
    std::vector<uint8_t> indexes_;  // 1- and 4-bit rows unpacked
    std::vector<uint32_t> pixels_;  // 16-bit and masked rows converted
    int step_;
    int targetRow_;
    bool runs_ = false;  // run-length rows summed run by run
};

// Blue, green, red rows go to the lanes several at once, so they are read in chunks of whole
// rows, each at most as large as the decoder's read window. A chunk ends where a target row
// ends, wherever one does within it, so that each target row's strips go into its sums once;
// a chunk is read as it stands, so that no byte is read twice.
bool walkBgrRows(ByteSource& source, const BmpLayout& layout, ThumbnailSink& sink)
{
    const int height = layout.height;
    const int perChunk =
        int(std::clamp<uint64_t>(source.windowBytes() / layout.stride, 1, uint64_t(height)));
    for (int i = 0, rows = 0; i < height; i += rows) {
        const int y = layout.order == RowOrder::TopDown ? i : height - 1 - i;
        rows = sink.wholeTargetRows(y, std::min(perChunk, height - i));
        const uint8_t* bytes =
            source.piece(layout.pixelOffset + uint64_t(i) * layout.stride,
                         size_t(uint64_t(rows - 1) * layout.stride + layout.rowBytes));
        if (!bytes)
            return false;
        sink.bgrRows(y, bytes, size_t(layout.stride), rows);
    }
    return true;
}

std::optional<Bitmap> thumbnailFrom(ByteSource& source, int targetWidth, int targetHeight,
                                    uint32_t background)
{
    if (!FitsBitmapLimit(targetWidth, targetHeight))
        return std::nullopt;
    std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (!layout || IsEmbedded(layout->format))
        return std::nullopt;
    layout->background = background;
    const std::unique_ptr<ColourConversion> colour = TakeBmpColourSpace(source, *layout);
    Bitmap target;
    target.width = targetWidth;
    target.height = targetHeight;
    target.pixels.resize(size_t(targetWidth) * size_t(targetHeight));
    // The sink takes the rows as the walk hands them out (RLE24's decoded).
    const BmpLayout rows = RowLayoutOf(*layout);
    ThumbnailSink sink(rows, target, colour.get());
    const PixelFormat format = layout->format;
    if (!colour && (format == PixelFormat::Bgr24 || format == PixelFormat::Bgrx32)) {
        if (!walkBgrRows(source, *layout, sink))
            return std::nullopt;
    } else if (IsRunLength(format)) {
        // The sink's own type, so that its runs are called straight from the walk.
        RunLengthWalk<ThumbnailSink>(source, *layout, sink).walk();
    } else if (!WalkRows(source, *layout, sink)) {
        return std::nullopt;
    }
    return target;
}

}  // namespace

// Whether the steps written for AVX2 may run: the processor has it and the test seam allows it.
bool Avx2StepsUsable()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return wideVectorsAllowed && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Whether the steps written for AVX-512 may run, as for AVX2.
bool Avx512StepsUsable()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return Avx2StepsUsable() && avx512Allowed && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

// Drawing and summing RLE4 rows pays only with AVX2's 32-byte steps; without it, RLE4 rows
// are summed by their edges as RLE8 rows are, which is then the faster.
NibbleRowWays ChooseNibbleRowWays()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (Avx512StepsUsable())
        return {drawNibbleCommandsWide, sumNibbleColumnsWidest};
    if (Avx2StepsUsable())
        return {drawNibbleCommandsWide, sumNibbleColumnsWide};
#endif
    return {};
}

// The column sums added on this thread.
uint64_t ThumbnailColumnSteps()
{
    return thumbnailColumnSteps;
}

bool UseWideVectorsForThumbnails(bool allowed)
{
    return std::exchange(wideVectorsAllowed, allowed);
}

bool UseAvx512ForThumbnails(bool allowed)
{
    return std::exchange(avx512Allowed, allowed);
}

// Decodes bitmap bytes held in memory into a thumbnail.
std::optional<Bitmap> DecodeBmpThumbnail(std::span<const uint8_t> data, int targetWidth,
                                         int targetHeight, uint32_t background)
{
    ByteSource source(data);
    return thumbnailFrom(source, targetWidth, targetHeight, background);
}

// Decodes a bitmap file into a thumbnail, reading it through a bounded window.
std::optional<Bitmap> LoadBmpThumbnail(const std::string& linuxPath, int targetWidth,
                                       int targetHeight, uint32_t background)
{
    return BmpFileThumbnail(BmpFile(linuxPath), targetWidth, targetHeight, background);
}

std::optional<Bitmap> BmpFileThumbnail(const BmpFile& file, int targetWidth, int targetHeight,
                                       uint32_t background)
{
    if (!file.isOpen())
        return std::nullopt;
    ByteSource source(file.fd(), file.size());
    return thumbnailFrom(source, targetWidth, targetHeight, background);
}
