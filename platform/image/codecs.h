#pragma once
// What the decoders of the formats other than Windows bitmaps share: the goal of a decode, the
// compositing of alpha, the rows added into a thumbnail, and one probe and one decoder per
// format. Private to platform/image/.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"
#include "platform/image/placement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct ImageSize {
    int width = 0;
    int height = 0;
    // What the format's library holds at once while it decodes the picture into a thumbnail, as
    // far as the headers tell: its frame and working state where it keeps the whole picture, the
    // coefficients of a progressive JPEG; 0 where rows are decoded and added one at a time.
    // Measured on Debian 12's libraries; beside it, the file itself where it is read whole.
    uint64_t decodeBytes = 0;
    bool readWhole = false;
    // The largest picture the file holds of its own for thumbnails (a HEIC's), and what decoding
    // it holds; 0 x 0 without one.
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
    uint64_t thumbnailDecodeBytes = 0;
};

// bytesPerPixel times the pixels of width x height, plus fixed: the form of every estimate above.
inline uint64_t PixelBytes(int width, int height, double bytesPerPixel, uint64_t fixed = 0)
{
    return uint64_t(double(width) * double(height) * bytesPerPixel) + fixed;
}

// Natural size (width and height 0) or a thumbnail of exactly width x height. Or, with a part,
// only that part of the picture averaged into placedWidth x placedHeight (its own size, or any
// other): what a monitor or a picture box shows of it. Decoders that do not make parts decode
// the picture at its own size, and FinishDecode cuts it.
struct DecodeGoal {
    int width = 0;
    int height = 0;
    uint32_t background = 0xFF000000;
    int64_t placedWidth = 0;
    int64_t placedHeight = 0;
    PixelRect part = {};

    bool thumbnail() const { return width > 0 && height > 0; }
    bool partOnly() const { return part.width > 0 && part.height > 0; }
};

// Whether a size read from a header is one we decode: both sides above 0, within the limit.
bool IsDecodableSize(uint64_t width, uint64_t height);

// Red, green, blue, alpha bytes (non-premultiplied) over the background, as 0xFFRRGGBB.
inline uint32_t OverBackground(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                               uint32_t background)
{
    if (alpha == 255)
        return 0xFF000000u | red << 16 | green << 8 | blue;
    const uint32_t rest = 255 - alpha;
    const uint32_t r = (red * alpha + ((background >> 16) & 0xFF) * rest + 127) / 255;
    const uint32_t g = (green * alpha + ((background >> 8) & 0xFF) * rest + 127) / 255;
    const uint32_t b = (blue * alpha + (background & 0xFF) * rest + 127) / 255;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// A row of width pixels, four bytes each in the order red, green, blue, alpha.
void RgbaRowOver(const uint8_t* rgba, int width, uint32_t background, uint32_t* out);
// A row of width words 0xAARRGGBB (non-premultiplied).
void ArgbRowOver(const uint32_t* argb, int width, uint32_t background, uint32_t* out);

// Adds rows of a sourceWidth x sourceHeight picture, top to bottom, into a thumbnail, exactly
// as StretchAverage would average the whole picture; no more than one row is held. Or into one
// part of the picture averaged into a target of any size: then only the source rows and
// columns the part covers are read.
class RowThumbnail {
public:
    RowThumbnail(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
    // The part must lie within the target, and be no larger than a bitmap may be. Rows come
    // from the top, or, bottom up, from the last.
    RowThumbnail(int sourceWidth, int sourceHeight, int64_t targetWidth, int64_t targetHeight,
                 const PixelRect& part, RowOrder order = RowOrder::TopDown);
    // Rows must come in order, each once; rows may be passed over with skipTo.
    // A whole row from its first column:
    void addRow(const uint32_t* pixels);
    // The row's columns from firstColumn() on, to endColumn():
    void addColumns(const uint32_t* pixels);
    // The next row given is row y.
    void skipTo(int y) { sourceRow_ = y; }
    // The source rows and columns the target reads: [first, end).
    int firstRow() const { return rows_.empty() ? 0 : rows_.front().begin; }
    int endRow() const { return rows_.empty() ? 0 : rows_.back().end; }
    int firstColumn() const { return firstColumn_; }
    int endColumn() const { return endColumn_; }
    bool complete() const { return bottomUp_ ? targetRow_ < 0 : targetRow_ >= target_.height; }
    Bitmap take() { return std::move(target_); }

private:
    RowThumbnail(int sourceHeight, int64_t targetHeight, const PixelRect& part,
                 std::vector<AverageSpan> columns, RowOrder order);
    void addFromTheBottom(const uint32_t* pixels);
    void write();

    Bitmap target_;
    std::vector<AverageSpan> rows_;
    int firstColumn_ = 0;
    int endColumn_ = 0;
    RowAccumulator accumulator_;
    bool bottomUp_ = false;
    int sourceRow_ = 0;
    int targetRow_ = 0;  // the next to write; bottom up, from the last
};

// Adds the pixels of a sourceWidth x sourceHeight picture into a thumbnail in whatever order
// they come (a decoder's groups, slices), exactly as StretchAverage would average the whole
// picture: each pixel goes into the sums of the thumbnail pixels whose spans hold it. Pixels are
// given where the picture shows them; stored ones are turned by the EXIF orientation given.
class GridThumbnail {
public:
    GridThumbnail(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                  int orientation = 1);
    // Or only the part of the picture averaged into placedWidth x placedHeight (shown sides):
    // the pixels outside what the part reads are passed over.
    GridThumbnail(int sourceWidth, int sourceHeight, int64_t placedWidth, int64_t placedHeight,
                  const PixelRect& part, int orientation = 1);
    // count pixels 0xFFRRGGBB of the stored row y, from column x on.
    void addPixels(int x, int y, const uint32_t* pixels, int count);
    Bitmap take();

private:
    struct Sums {
        uint64_t red = 0;
        uint64_t green = 0;
        uint64_t blue = 0;
    };
    struct Range {
        int first = 0;
        int last = -1;
    };

    void add(int shownX, int shownY, uint32_t pixel);

    int storedWidth_, storedHeight_, orientation_;
    std::vector<AverageSpan> columnSpans_, rowSpans_;
    std::vector<Range> columnsOf_, rowsOf_;  // of each shown column and row
    std::vector<Sums> sums_;
    int targetWidth_, targetHeight_;
};

// The orientations of EXIF's tag: 1 as stored, 2 mirrored left to right, 3 turned by a half,
// 4 mirrored top to bottom, 5 to 8 the quarter turns (with and without a mirror), which swap
// the sides. Other values mean as stored.
bool SwapsSides(int orientation);
Bitmap Oriented(Bitmap stored, int orientation);
// The pixel of a width x height stored picture that the shown pixel (x, y) comes from; and the
// orientation that turns the shown picture back.
std::pair<int64_t, int64_t> StoredPixelOf(int orientation, int64_t x, int64_t y, int64_t width,
                                          int64_t height);
int InverseOrientation(int orientation);
// The rectangle of a width x height stored picture that a shown one comes from.
PixelRect StoredPartOf(int orientation, const PixelRect& shown, int64_t width, int64_t height);

// The natural picture for a natural goal, its average into the goal's size for a thumbnail.
std::optional<Bitmap> FinishDecode(Bitmap picture, const DecodeGoal& goal);

// A file read from its start in pieces of a fixed size, for the decoders that take their bytes
// as a stream: a compressed picture is decoded as it is read, and no more than one piece of it
// is ever held, however large the file.
class FileStream {
public:
    // Small enough that a page of workers holds little, large enough that reading costs
    // nothing beside decoding.
    static constexpr size_t kPieceBytes = 64 * 1024;

    FileStream(int fd, uint64_t size);

    // The bytes after those already taken, at most a piece; empty at the end of the file or
    // when it cannot be read. They stay valid until the next call.
    std::span<const uint8_t> next();
    // Passes over count bytes without reading them.
    void skip(uint64_t count);
    // Exactly length bytes into `into`; false when the file ends or fails first.
    bool read(uint8_t* into, size_t length);

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t offset_ = 0;  // of the first byte not yet read from the file
    std::unique_ptr<uint8_t[]> piece_;
    std::span<const uint8_t> rest_;  // of the last piece, not yet taken
};

// One pair per format: the size from the headers, and the decode.
std::optional<ImageSize> ProbeJpeg(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> data, const DecodeGoal& goal);
std::optional<Bitmap> DecodeJpegStream(FileStream& stream, const DecodeGoal& goal);
std::optional<ImageSize> ProbePng(std::span<const uint8_t> data);
std::optional<Bitmap> DecodePng(std::span<const uint8_t> data, const DecodeGoal& goal);
std::optional<Bitmap> DecodePngStream(FileStream& stream, const DecodeGoal& goal);
std::optional<ImageSize> ProbeWebp(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeWebp(std::span<const uint8_t> data, const DecodeGoal& goal);
// The same from an open regular file of that size, read in pieces as it is decoded.
std::optional<Bitmap> DecodeWebpFile(int fd, uint64_t size, const DecodeGoal& goal);
std::optional<ImageSize> ProbeJxl(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeJxl(std::span<const uint8_t> data, const DecodeGoal& goal);
std::optional<ImageSize> ProbeAvif(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeAvif(std::span<const uint8_t> data, const DecodeGoal& goal);
std::optional<ImageSize> ProbeHeif(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeHeif(std::span<const uint8_t> data, const DecodeGoal& goal);
// The same from an open regular file of that size, read where the library asks.
std::optional<Bitmap> DecodeHeifFile(int fd, uint64_t size, const DecodeGoal& goal);
std::optional<ImageSize> ProbeSvg(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeSvg(std::span<const uint8_t> data, const DecodeGoal& goal);
std::optional<ImageSize> ProbeGif(std::span<const uint8_t> data);
std::optional<Bitmap> DecodeGif(std::span<const uint8_t> data, const DecodeGoal& goal);
// TIFF (first page) and animated WebP, through Qt's image plugins.
std::optional<ImageSize> ProbeWithQt(std::span<const uint8_t> data, const char* format);
std::optional<Bitmap> DecodeWithQt(std::span<const uint8_t> data, const char* format,
                                   const DecodeGoal& goal);
