#pragma once
// What the full decoder, the stretcher and the thumbnail path share about a Windows bitmap:
// its parsed layout, a bounded window over its bytes, and the walk that hands out its rows.
// Private to the bitmap code of platform/.

#include "platform/image/bitmap.h"
#include "platform/image/placement.h"

#include <array>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The compressions of the info headers (biCompression); OS/2's second header gives 3 and 4
// meanings of its own.
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitfields = 3;
constexpr uint32_t kBmpJpeg = 4;
constexpr uint32_t kBmpPng = 5;
constexpr uint32_t kBmpAlphaBitfields = 6;
constexpr uint32_t kBmpOs2Huffman1D = 3;
constexpr uint32_t kBmpOs2Rle24 = 4;

// The colour space types of the version 4 and 5 headers.
constexpr uint32_t kBmpSrgb = 0x73524742;             // 'sRGB'
constexpr uint32_t kBmpProfileEmbedded = 0x4D424544;  // 'MBED'
constexpr uint32_t kBmpProfileLinked = 0x4C494E4B;    // 'LINK'

// How the pixel bytes of a row are encoded.
enum class PixelFormat {
    Indexed1,
    Indexed2,  // Windows CE
    Indexed4,
    Indexed8,
    Rle4,
    Rle8,
    Rle24,      // OS/2
    Huffman1D,  // OS/2: 1-bit rows in fax's modified Huffman code
    Masks16,
    Bgr24,
    Bgrx32,
    Masks32,
    Bgra64,  // 16 bits a channel, 1.0 at 8192, linear light
    // The pixels are a JPEG or PNG file of their own (BI_JPEG, BI_PNG), which the formats'
    // decoders read: the bitmap decoder draws no row of them.
    EmbeddedJpeg,
    EmbeddedPng,
};

// The bits a pixel of an uncompressed row takes (the run-length formats: of a decoded row);
// 0 for the embedded formats. The one place that knows them.
constexpr uint32_t BitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed1:
    case PixelFormat::Huffman1D:
        return 1;
    case PixelFormat::Indexed2:
        return 2;
    case PixelFormat::Indexed4:
    case PixelFormat::Rle4:
        return 4;
    case PixelFormat::Indexed8:
    case PixelFormat::Rle8:
        return 8;
    case PixelFormat::Masks16:
        return 16;
    case PixelFormat::Bgr24:
    case PixelFormat::Rle24:
        return 24;
    case PixelFormat::Bgrx32:
    case PixelFormat::Masks32:
        return 32;
    case PixelFormat::Bgra64:
        return 64;
    case PixelFormat::EmbeddedJpeg:
    case PixelFormat::EmbeddedPng:
        return 0;
    }
    return 0;
}

// Pixels that are palette indexes.
constexpr bool IsIndexed(PixelFormat format)
{
    return format == PixelFormat::Indexed1 || format == PixelFormat::Indexed2 ||
        format == PixelFormat::Indexed4 || format == PixelFormat::Indexed8 ||
        format == PixelFormat::Rle4 || format == PixelFormat::Rle8 ||
        format == PixelFormat::Huffman1D;
}

// Palette indexes in run-length commands (Rle24's runs are colours: it is not among them).
constexpr bool IsRunLength(PixelFormat format)
{
    return format == PixelFormat::Rle4 || format == PixelFormat::Rle8;
}

constexpr bool IsEmbedded(PixelFormat format)
{
    return format == PixelFormat::EmbeddedJpeg || format == PixelFormat::EmbeddedPng;
}

enum class RowOrder { BottomUp, TopDown };

// One colour channel of a masked (16- or 32-bit) pixel: the bits are shifted down and spread
// over 0 to 255, rounded to the nearest level; up to 8 bits through a table.
struct ChannelMap {
    int shift = 0;
    uint32_t mask = 0;  // after the shift
    std::array<uint8_t, 256> levels{};

    uint32_t level(uint32_t pixel) const
    {
        const uint32_t v = (pixel >> shift) & mask;
        if (mask <= 0xFF)
            return levels[v];
        return uint32_t((uint64_t(v) * 255 + mask / 2) / mask);
    }
};

// What the colour space block of a version 4 or 5 header says.
enum class BmpColourSpace {
    Srgb,      // sRGB, the Windows colour space, a linked profile (never opened), or none given
    Embedded,  // a profile in the file: profileOffset, profileBytes
};

struct BmpLayout {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Bgr24;
    RowOrder order = RowOrder::BottomUp;
    // 0xFFRRGGBB; entries the file does not define are black, so any index byte is safe.
    std::array<uint32_t, 256> palette{};
    ChannelMap red, green, blue;
    ChannelMap alpha;  // mask 0: opaque
    // What transparent pixels stand on (0xFFRRGGBB), set by whoever decodes.
    uint32_t background = 0xFF000000u;
    uint64_t pixelOffset = 0;
    uint64_t rowBytes = 0;       // bytes of pixels in one row (uncompressed formats)
    uint64_t stride = 0;         // rowBytes padded to 4 bytes
    uint64_t embeddedBytes = 0;  // the JPEG's or PNG's length (embedded formats)
    BmpColourSpace colourSpace = BmpColourSpace::Srgb;
    uint64_t profileOffset = 0;
    uint64_t profileBytes = 0;

    bool hasAlpha() const { return alpha.mask != 0; }
};

// The layout of the rows a walk hands a sink: an RLE24 walk hands out rows of blue, green, red
// bytes, a Huffman 1D walk 1-bit rows; every other layout hands out rows as it stores them.
BmpLayout RowLayoutOf(const BmpLayout& layout);

// The first bytes of a file hold every header and palette this decoder accepts.
constexpr size_t kBmpHeadBytes = 4096;

// Parses the headers and palette from the head of the file (its first kBmpHeadBytes or all of
// it) and checks them against the file's size; nothing for a file this decoder refuses.
std::optional<BmpLayout> ParseBmpLayout(std::span<const uint8_t> head, uint64_t fileSize);

// Converts one uncompressed row (rowBytes bytes) into width pixels 0xFFRRGGBB.
void ConvertRow(const BmpLayout& layout, const uint8_t* bytes, uint32_t* pixels);

// Files are read in pieces through a window each thread keeps for its life, on a page boundary,
// where the kernel copies fastest, and reused for every file: 1 MiB, or less where many
// threads read at once.
constexpr size_t kMaxReadWindowBytes = 1024 * 1024;
constexpr size_t kMinReadWindowBytes = 64 * 1024;

// The size of the windows from now on (kMaxReadWindowBytes at first), rounded down to whole
// 64 KiB within those bounds. A thread's window of another size is mapped again at its next
// file; a source keeps the size it began with.
void SetReadWindowBytes(size_t bytes);
size_t ReadWindowBytes();

// Maps the calling thread's read window, if it has none, and writes to each of its pages up to
// bytes (at most the window's size), so that the files read into it later find those pages
// there. False when the window cannot be had. Test seam: the pages written so, all threads.
bool PrepareReadWindow(size_t bytes);
size_t PreparedWindowPagesForTesting();

// The bytes of a bitmap, from memory or from a file read through a bounded window: the
// thread's own, or one of its own for the rare row longer than that.
class ByteSource {
public:
    explicit ByteSource(std::span<const uint8_t> memory);
    // Each read fills the window as far as readLength bytes, or further where a longer piece
    // is asked for: a source that needs only a file's head reads no more of it.
    ByteSource(int fd, uint64_t size, size_t readLength = kMaxReadWindowBytes);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    uint64_t size() const { return size_; }

    // The most a read fills without a window of the source's own.
    size_t windowBytes() const { return windowBytes_; }

    // Points at length bytes from offset, valid until the next call; nullptr when they lie
    // past the end or cannot be read.
    const uint8_t* bytesAt(uint64_t offset, size_t length)
    {
        return fetch(offset, length, readLength_);
    }

    // The same, and how many bytes from offset on the window holds (at least length): all
    // of them stay where they are until the next call.
    const uint8_t* bytesAt(uint64_t offset, size_t length, size_t& held)
    {
        const uint8_t* bytes = bytesAt(offset, length);
        held = bytes ? size_t(windowStart_ + windowLength_ - offset) : 0;
        return bytes;
    }

    // As bytesAt, but where the window must be filled again it reads those bytes alone: for a
    // walk that chooses where its pieces end, so that the next one is not read twice.
    const uint8_t* piece(uint64_t offset, size_t length) { return fetch(offset, length, length); }

private:
    // From the window where it holds the bytes; otherwise the window filled again from offset,
    // as far as readLength goes.
    const uint8_t* fetch(uint64_t offset, size_t length, size_t readLength)
    {
        if (length > size_ || offset > size_ - length)
            return nullptr;
        if (offset >= windowStart_ && offset + length <= windowStart_ + windowLength_)
            return window_ + (offset - windowStart_);
        return refill(offset, length, readLength);
    }
    const uint8_t* refill(uint64_t offset, size_t length, size_t readLength);

    int fd_ = -1;
    uint64_t size_ = 0;
    size_t windowBytes_ = ReadWindowBytes();
    size_t readLength_ = windowBytes_;
    const uint8_t* window_ = nullptr;
    uint64_t windowStart_ = 0;
    uint64_t windowLength_ = 0;
    uint8_t* large_ = nullptr;  // mapped for a read longer than the thread's window
    size_t largeBytes_ = 0;
};

// A regular file opened for reading without blocking; closed with the object.
class BmpFile {
public:
    explicit BmpFile(const std::string& linuxPath);
    ~BmpFile();
    BmpFile(const BmpFile&) = delete;
    BmpFile& operator=(const BmpFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// LoadBmpThumbnail of a file that is open already, so that a file whose format was told from
// its head is not opened twice.
std::optional<Bitmap> BmpFileThumbnail(const BmpFile& file, int targetWidth, int targetHeight,
                                       uint32_t background = 0xFF000000u);

// The part of the bitmap averaged into placedWidth x placedHeight that `part` covers. At the
// picture's own size only the part's rows of an uncompressed bitmap are read and only its
// pixels held; at another size the whole picture is decoded and the part averaged from it.
std::optional<Bitmap> BmpFilePart(const BmpFile& file, int64_t placedWidth, int64_t placedHeight,
                                  const PixelRect& part, uint32_t background = 0xFF000000u);

// How far a sink may read the bytes of a run-length literal: the longest literal, 255
// pixels, rounded up to a multiple of 64.
constexpr size_t kLiteralReadable = 256;

// Receives every row of the picture exactly once, in the order the file stores them
// (y counts from the top of the picture).
class RowSink {
public:
    virtual ~RowSink() = default;
    // rowBytes bytes in the layout's uncompressed format.
    virtual void packedRow(int y, const uint8_t* bytes) = 0;
    // width palette indexes, one byte each (run-length formats).
    virtual void indexRow(int y, const uint8_t* indexes) = 0;
    // A run-length row the data never draws on: every pixel index 0. Such rows are cheap to
    // add up, which matters for a tiny file that claims a huge picture.
    virtual void blankRow(int y) = 0;
    // count such rows from y upwards (y, y - 1, ...), as run-length rows come: a file of a
    // few bytes may claim millions of them, which a sink adds up in one step where it can.
    virtual void blankRows(int y, int count)
    {
        for (int i = 0; i < count; ++i)
            blankRow(y - i);
    }
    // A sink that adds up run-length data run by run, without a row drawn: it then receives
    // the runs and literal pixels of a row from left to right, never overlapping, none
    // empty and none past the row's end, and the end of the row; the pixels between them
    // have index 0. Rows without a pixel drawn still come as blank rows.
    virtual bool takesRuns() const { return false; }
    // count pixels of one index (RLE8), or alternating between the high and the low nibble
    // of value, high first (RLE4).
    virtual void runPixels(int /*x*/, int /*count*/, uint8_t /*value*/) {}
    // count literal pixels: an index a byte (RLE8), or two a byte, high nibble first (RLE4).
    // bytes may be read kLiteralReadable bytes far, past the literal's own.
    virtual void literalPixels(int /*x*/, const uint8_t* /*bytes*/, int /*count*/) {}
    // Such a sink may also take the plain runs and literals of a row that has a pixel drawn
    // straight from the data, bytes + at on, while at <= last: each of those at has a code
    // and kLiteralReadable bytes after it in bytes. It stops before any other command,
    // leaves x where the row then stands and gives the at it stopped at.
    virtual uint64_t plainCommands(const uint8_t* /*bytes*/, uint64_t at, uint64_t /*last*/,
                                   int& /*x*/)
    {
        return at;
    }
    virtual void runRowDone(int /*y*/) {}
    // Whether the sink takes row y at all: an uncompressed row it does not take is not read.
    virtual bool wantsRow(int /*y*/) const { return true; }
};

class ColourConversion;

// The conversion an embedded profile of a version 5 header asks for: a palette is converted in
// place (nothing is left for the rows then); pixels given as colours need their rows converted
// by what comes back. Nothing where the picture is sRGB (a linked profile is never opened).
std::unique_ptr<ColourConversion> TakeBmpColourSpace(ByteSource& source, BmpLayout& layout);

// Hands the rows of an OS/2 Huffman 1D bitmap to the sink as 1-bit rows (bmp_huffman.cpp).
void WalkHuffmanRows(ByteSource& source, const BmpLayout& layout, RowSink& sink);

// Hands the rows of the picture to the sink; false when the pixel data cannot be read.
bool WalkRows(ByteSource& source, const BmpLayout& layout, RowSink& sink);

// Reads the head of the source and parses it.
std::optional<BmpLayout> ReadBmpLayout(ByteSource& source);

// The source pixels that one target pixel averages along one axis: [begin, end).
struct AverageSpan {
    int begin = 0;
    int end = 0;
};

// The spans of every target pixel along an axis of sourceLength pixels stretched to
// targetLength: ⌊t·s/T⌋ to ⌊(t+1)·s/T⌋ − 1, or the single pixel ⌊t·s/T⌋ where that is empty.
std::vector<AverageSpan> AverageSpans(int sourceLength, int targetLength);

// The same for count target pixels from `from` on, of a target of any length (a panorama filled
// on a tall monitor is placed far wider than any picture).
std::vector<AverageSpan> AverageSpans(int sourceLength, int64_t targetLength, int64_t from,
                                      int64_t count);

// Adds up the source rows that make one target row and writes their means, per channel,
// halves rounded up ((sum + n/2) / n). Rows are added byte by byte into one 32-bit lane per
// source byte, a loop the compiler vectorises, and spread over the target columns only when
// the target row is written. Pictures too wide for a bounded set of lanes add each row
// straight into the column sums instead.
class RowAccumulator {
public:
    // Source rows are sourceWidth pixels of blue, green, red bytes, bytesPerPixel (3 or 4)
    // apart.
    RowAccumulator(int sourceWidth, int targetWidth, int bytesPerPixel);
    // The same with the target columns' spans given, each within [0, sourceWidth).
    RowAccumulator(std::vector<AverageSpan> columns, int sourceWidth, int bytesPerPixel);

    void addRow(const uint8_t* bytes);
    // A row of pixels 0xFFRRGGBB (bytesPerPixel 4).
    void addPixelRow(const uint32_t* pixels);
    // A row whose every pixel is colour.
    void addUniformRow(uint32_t colour);
    // Writes the target row from the rows added since the last one.
    void writeRow(uint32_t* target);

private:
    struct Sums {
        uint64_t red = 0;
        uint64_t green = 0;
        uint64_t blue = 0;
    };

    template <int kBytesPerPixel>
    void addDirect(const uint8_t* bytes);
    template <int kBytesPerPixel>
    void foldLanes();
    void fold();

    std::vector<AverageSpan> columns_;
    int bytesPerPixel_;
    size_t rowBytes_;
    std::vector<uint32_t> lanes_;  // empty for pictures too wide for them
    uint32_t laneRows_ = 0;
    std::vector<uint8_t> reordered_;  // pixels as bytes where memory holds them the other way
    std::vector<Sums> sums_;
    Sums uniform_;
    uint64_t rows_ = 0;
};

// True when a picture of this size stays within kMaxBitmapBytes.
bool FitsBitmapLimit(int width, int height);
