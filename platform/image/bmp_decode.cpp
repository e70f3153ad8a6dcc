// The Windows bitmap decoder: headers and palette, the rows of every pixel format, run-length
// data, and reading a file without blocking on it.
//
// Rules where files go wrong:
// - Uncompressed pixel data shorter than the picture is refused; only the padding after the
//   last row may be missing.
// - Run-length data is drawn as far as it goes: runs past the right edge are clipped (they do
//   not wrap), data past the top is ignored, and pixels it never draws, including everything
//   after a missing end-of-bitmap or a cut command, take the first palette colour (index 0).
// - Palette indexes the file does not define give black.
// - A pixel offset pointing inside the headers is taken to mean "right after the palette".
// - The alpha byte of 32-bit pixels and alpha masks are ignored: pictures are opaque.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"
#include "platform/image/bmp_run_length.h"
#include "platform/posix_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kCoreHeaderBytes = 12;
constexpr size_t kInfoHeaderBytes = 40;

// Pages mapped for reading into, page-aligned; nullptr when the system has none to give.
uint8_t* mapWindow(size_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

std::atomic<size_t> readWindowBytes{kMaxReadWindowBytes};

// The thread's read window, mapped at its first file and unmapped when the thread ends, or
// mapped again when a source asks for another size while none holds it. One source holds it
// at a time; a second source open on the same thread maps its own.
class ThreadWindow {
public:
    ~ThreadWindow()
    {
        if (data_)
            ::munmap(data_, bytes_);
    }
    uint8_t* claim(const void* source, size_t bytes)
    {
        if (owner_ && owner_ != source)
            return nullptr;
        if (data_ && bytes_ != bytes) {
            if (owner_)
                return nullptr;
            ::munmap(data_, bytes_);
            data_ = nullptr;
        }
        if (!data_) {
            data_ = mapWindow(bytes);
            bytes_ = data_ ? bytes : 0;
        }
        if (data_)
            owner_ = source;
        return data_;
    }
    void release(const void* source)
    {
        if (owner_ == source)
            owner_ = nullptr;
    }

private:
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
    const void* owner_ = nullptr;
};

thread_local ThreadWindow threadWindow;

enum class HeaderKind { Core, Os2v2, Info };

struct HeaderFields {
    HeaderKind kind = HeaderKind::Info;
    uint32_t size = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
};

uint32_t le16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int64_t sle32(const uint8_t* p)
{
    return int32_t(le32(p));
}

uint32_t opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The fields of the info header, whichever of its forms the file uses.
std::optional<HeaderFields> readHeaderFields(std::span<const uint8_t> head)
{
    if (head.size() < kFileHeaderBytes + 4)
        return std::nullopt;
    HeaderFields f;
    f.size = le32(head.data() + kFileHeaderBytes);
    if (f.size > head.size() - kFileHeaderBytes)
        return std::nullopt;
    const uint8_t* h = head.data() + kFileHeaderBytes;
    switch (f.size) {
    case kCoreHeaderBytes:
        f.kind = HeaderKind::Core;
        f.width = le16(h + 4);
        f.height = le16(h + 6);
        f.bitCount = le16(h + 10);
        return f;
    case 16:
    case 64:
        f.kind = HeaderKind::Os2v2;
        break;
    case kInfoHeaderBytes:
    case 52:
    case 56:
    case 108:
    case 124:
        f.kind = HeaderKind::Info;
        break;
    default:
        return std::nullopt;
    }
    f.width = sle32(h + 4);
    f.height = sle32(h + 8);
    f.bitCount = le16(h + 14);
    if (f.size >= 20)
        f.compression = le32(h + 16);
    if (f.size >= 36)
        f.colorsUsed = le32(h + 32);
    return f;
}

// The pixel format for a bit count and compression, if this decoder reads it.
std::optional<PixelFormat> pixelFormat(const HeaderFields& f)
{
    const bool bitfields = f.compression == kBiBitfields && f.kind == HeaderKind::Info;
    const bool plain = f.compression == kBiRgb;
    switch (f.bitCount) {
    case 1:
        if (plain)
            return PixelFormat::Indexed1;
        break;
    case 4:
        if (plain)
            return PixelFormat::Indexed4;
        if (f.compression == kBiRle4 && f.kind != HeaderKind::Core)
            return PixelFormat::Rle4;
        break;
    case 8:
        if (plain)
            return PixelFormat::Indexed8;
        if (f.compression == kBiRle8 && f.kind != HeaderKind::Core)
            return PixelFormat::Rle8;
        break;
    case 16:
        if ((plain || bitfields) && f.kind != HeaderKind::Core)
            return PixelFormat::Masks16;
        break;
    case 24:
        if (plain)
            return PixelFormat::Bgr24;
        break;
    case 32:
        if (plain && f.kind != HeaderKind::Core)
            return PixelFormat::Bgrx32;
        if (bitfields)
            return PixelFormat::Masks32;
        break;
    }
    return std::nullopt;
}

bool isIndexed(PixelFormat format)
{
    return format == PixelFormat::Indexed1 || format == PixelFormat::Indexed4 ||
        format == PixelFormat::Indexed8 || format == PixelFormat::Rle4 ||
        format == PixelFormat::Rle8;
}

bool isRunLength(PixelFormat format)
{
    return format == PixelFormat::Rle4 || format == PixelFormat::Rle8;
}

ChannelMap channelFromMask(uint32_t mask)
{
    ChannelMap channel;
    if (mask == 0)
        return channel;
    int shift = std::countr_zero(mask);
    int bits = 32 - std::countl_zero(mask) - shift;
    // Beyond 8 bits only the top 8 count; fewer are spread evenly over 0 to 255.
    if (bits > 8) {
        shift += bits - 8;
        bits = 8;
    }
    channel.shift = shift;
    channel.mask = (1u << bits) - 1;
    for (uint32_t v = 0; v <= channel.mask; ++v)
        channel.levels[v] = uint8_t((v * 255 + channel.mask / 2) / channel.mask);
    return channel;
}

void setMasks(BmpLayout& layout, uint32_t red, uint32_t green, uint32_t blue)
{
    layout.red = channelFromMask(red);
    layout.green = channelFromMask(green);
    layout.blue = channelFromMask(blue);
}

// Where the colour masks of a BI_BITFIELDS file lie: after a 40-byte header, or inside the
// longer ones.
bool readMasks(std::span<const uint8_t> head, const HeaderFields& f, BmpLayout& layout)
{
    const size_t at = kFileHeaderBytes + kInfoHeaderBytes;
    if (head.size() < at + 12)
        return false;
    const uint8_t* m = head.data() + at;
    const uint32_t red = le32(m), green = le32(m + 4), blue = le32(m + 8);
    if (f.bitCount == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF)
        layout.format = PixelFormat::Bgrx32;
    setMasks(layout, red, green, blue);
    return true;
}

size_t paletteStart(const HeaderFields& f)
{
    size_t start = kFileHeaderBytes + f.size;
    if (f.size == kInfoHeaderBytes && f.compression == kBiBitfields)
        start += 12;
    return start;
}

// Reads the palette and settles where the pixels start; false when the palette runs past
// the end of the file.
bool readPalette(std::span<const uint8_t> head, const HeaderFields& f, BmpLayout& layout)
{
    const uint64_t start = paletteStart(f);
    const uint64_t entryBytes = f.kind == HeaderKind::Core ? 3 : 4;
    const uint64_t offBits = le32(head.data() + 10);
    uint64_t count = 0;
    if (isIndexed(layout.format)) {
        const uint64_t full = uint64_t(1) << f.bitCount;
        count = f.colorsUsed == 0 ? full : std::min<uint64_t>(f.colorsUsed, full);
    }
    if (offBits >= start) {
        count = std::min(count, (offBits - start) / entryBytes);
        layout.pixelOffset = offBits;
    } else {
        layout.pixelOffset = start + count * entryBytes;
    }
    if (start + count * entryBytes > head.size())
        return false;
    layout.palette.fill(0xFF000000u);
    const uint8_t* entry = head.data() + start;
    for (uint64_t i = 0; i < count; ++i, entry += entryBytes)
        layout.palette[i] = opaque(entry[2], entry[1], entry[0]);
    return true;
}

bool pixelDataPresent(const BmpLayout& layout, uint64_t fileSize)
{
    if (layout.pixelOffset >= fileSize)
        return false;
    if (isRunLength(layout.format))
        return true;
    const uint64_t needed = (uint64_t(layout.height) - 1) * layout.stride + layout.rowBytes;
    return needed <= fileSize - layout.pixelOffset;
}

uint64_t bitsPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed1:
        return 1;
    case PixelFormat::Indexed4:
    case PixelFormat::Rle4:
        return 4;
    case PixelFormat::Indexed8:
    case PixelFormat::Rle8:
        return 8;
    case PixelFormat::Masks16:
        return 16;
    case PixelFormat::Bgr24:
        return 24;
    case PixelFormat::Bgrx32:
    case PixelFormat::Masks32:
        return 32;
    }
    return 32;
}

bool walkPackedRows(ByteSource& source, const BmpLayout& layout, RowSink& sink)
{
    const int height = layout.height;
    for (int i = 0; i < height; ++i) {
        const uint8_t* row = source.bytesAt(layout.pixelOffset + uint64_t(i) * layout.stride,
                                            size_t(layout.rowBytes));
        if (!row)
            return false;
        sink.packedRow(layout.order == RowOrder::TopDown ? i : height - 1 - i, row);
    }
    return true;
}

template <int kBytesPerPixel>
void convertBgr(const uint8_t* bytes, uint32_t* pixels, int width)
{
    for (int x = 0; x < width; ++x, bytes += kBytesPerPixel)
        pixels[x] = opaque(bytes[2], bytes[1], bytes[0]);
}

void convertMasked(const BmpLayout& layout, uint32_t value, uint32_t* pixel)
{
    *pixel = opaque(layout.red.level(value), layout.green.level(value), layout.blue.level(value));
}

// Fills the decoded picture row by row.
class BitmapSink final : public RowSink {
public:
    BitmapSink(const BmpLayout& layout, Bitmap& bitmap) : layout_(layout), bitmap_(bitmap) {}

    void packedRow(int y, const uint8_t* bytes) override { ConvertRow(layout_, bytes, row(y)); }

    void indexRow(int y, const uint8_t* indexes) override
    {
        uint32_t* out = row(y);
        for (int x = 0; x < bitmap_.width; ++x)
            out[x] = layout_.palette[indexes[x]];
    }

    void blankRow(int y) override
    {
        uint32_t* out = row(y);
        std::fill(out, out + bitmap_.width, layout_.palette[0]);
    }

private:
    uint32_t* row(int y) { return bitmap_.pixels.data() + size_t(y) * size_t(bitmap_.width); }

    const BmpLayout& layout_;
    Bitmap& bitmap_;
};

std::optional<Bitmap> decodeFrom(ByteSource& source)
{
    const std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (!layout)
        return std::nullopt;
    Bitmap bitmap;
    bitmap.width = layout->width;
    bitmap.height = layout->height;
    bitmap.pixels.resize(size_t(layout->width) * size_t(layout->height));
    BitmapSink sink(*layout, bitmap);
    if (!WalkRows(source, *layout, sink))
        return std::nullopt;
    return bitmap;
}

std::atomic<size_t> preparedPages{0};

}  // namespace

void SetReadWindowBytes(size_t bytes)
{
    const size_t whole = bytes / kMinReadWindowBytes * kMinReadWindowBytes;
    readWindowBytes = std::clamp(whole, kMinReadWindowBytes, kMaxReadWindowBytes);
}

size_t ReadWindowBytes()
{
    return readWindowBytes;
}

bool PrepareReadWindow(size_t bytes)
{
    static const char preparing = 0;
    const size_t windowBytes = ReadWindowBytes();
    uint8_t* const window = threadWindow.claim(&preparing, windowBytes);
    if (!window)
        return false;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t end = std::min(bytes, windowBytes);
    size_t pages = 0;
    for (size_t at = 0; at < end; at += page, ++pages)
        *reinterpret_cast<volatile uint8_t*>(window + at) = 0;
    threadWindow.release(&preparing);
    preparedPages += pages;
    return true;
}

size_t PreparedWindowPagesForTesting()
{
    return preparedPages;
}

// True when a picture of this size stays within kMaxBitmapBytes.
bool FitsBitmapLimit(int width, int height)
{
    return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4 <= kMaxBitmapBytes;
}

namespace {

// Parses and checks the headers, masks and palette into layout; false for a file this decoder
// refuses.
bool parseLayout(std::span<const uint8_t> head, uint64_t fileSize, BmpLayout& layout)
{
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        return false;
    const std::optional<HeaderFields> fields = readHeaderFields(head);
    if (!fields)
        return false;
    const std::optional<PixelFormat> format = pixelFormat(*fields);
    if (!format)
        return false;

    layout.format = *format;
    int64_t height = fields->height;
    if (height < 0) {
        if (isRunLength(layout.format))
            return false;
        layout.order = RowOrder::TopDown;
        height = -height;
    }
    if (fields->width <= 0 || fields->width > INT_MAX || height <= 0 || height > INT_MAX)
        return false;
    layout.width = int(fields->width);
    layout.height = int(height);
    if (!FitsBitmapLimit(layout.width, layout.height))
        return false;

    if (layout.format == PixelFormat::Masks16)
        setMasks(layout, 0x7C00, 0x03E0, 0x001F);
    if (fields->compression == kBiBitfields && !readMasks(head, *fields, layout))
        return false;
    if (!readPalette(head, *fields, layout))
        return false;

    layout.rowBytes = (uint64_t(layout.width) * bitsPerPixel(layout.format) + 7) / 8;
    layout.stride = (layout.rowBytes + 3) & ~uint64_t(3);
    if (!pixelDataPresent(layout, fileSize))
        return false;
    return true;
}

}  // namespace

// The layout is made where the caller keeps it: a layout with its palette takes 2 KiB, which a
// copy would add to the stack of every page worker.
std::optional<BmpLayout> ParseBmpLayout(std::span<const uint8_t> head, uint64_t fileSize)
{
    std::optional<BmpLayout> layout(std::in_place);
    if (!parseLayout(head, fileSize, *layout))
        layout.reset();
    return layout;
}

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
    case PixelFormat::Indexed4:
        for (int x = 0; x < width; ++x)
            pixels[x] = palette[(bytes[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
    case PixelFormat::Indexed8:
        for (int x = 0; x < width; ++x)
            pixels[x] = palette[bytes[x]];
        break;
    case PixelFormat::Masks16:
        for (int x = 0; x < width; ++x)
            convertMasked(layout, le16(bytes + 2 * size_t(x)), pixels + x);
        break;
    case PixelFormat::Bgr24:
        convertBgr<3>(bytes, pixels, width);
        break;
    case PixelFormat::Bgrx32:
        convertBgr<4>(bytes, pixels, width);
        break;
    case PixelFormat::Masks32:
        for (int x = 0; x < width; ++x)
            convertMasked(layout, le32(bytes + 4 * size_t(x)), pixels + x);
        break;
    case PixelFormat::Rle4:
    case PixelFormat::Rle8:
        break;
    }
}

// A source over bytes already in memory.
ByteSource::ByteSource(std::span<const uint8_t> memory)
    : size_(memory.size()), window_(memory.data()), windowLength_(memory.size())
{
}

// A source over an open file, read on demand.
ByteSource::ByteSource(int fd, uint64_t size, size_t readLength)
    : fd_(fd), size_(size), readLength_(std::min(readLength, windowBytes_))
{
}

// Releases a window mapped for a long row.
ByteSource::~ByteSource()
{
    threadWindow.release(this);
    if (large_)
        ::munmap(large_, largeBytes_);
}

// Reads the window that starts at offset, at least length bytes long: the thread's window
// filled as far as readLength goes, or one mapped for a longer read.
const uint8_t* ByteSource::refill(uint64_t offset, size_t length, size_t readLength)
{
    if (fd_ < 0)
        return nullptr;
    const size_t wanted =
        size_t(std::max<uint64_t>(length, std::min<uint64_t>(readLength, size_ - offset)));
    uint8_t* buffer = wanted <= windowBytes_ ? threadWindow.claim(this, windowBytes_) : nullptr;
    if (!buffer) {
        if (largeBytes_ < wanted) {
            if (large_)
                ::munmap(large_, largeBytes_);
            largeBytes_ = std::max(wanted, windowBytes_);
            large_ = mapWindow(largeBytes_);
            if (!large_)
                largeBytes_ = 0;
        }
        buffer = large_;
    }
    window_ = nullptr;
    windowLength_ = 0;
    if (!buffer)
        return nullptr;
    const size_t got = ReadAt(fd_, buffer, wanted, offset);
    window_ = buffer;
    windowStart_ = offset;
    windowLength_ = got;
    return got >= length ? window_ : nullptr;
}

// Opens without blocking (a FIFO has no writer to wait for) and keeps only regular files.
BmpFile::BmpFile(const std::string& linuxPath)
{
    const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    size_ = uint64_t(status.st_size);
}

// Closes the file.
BmpFile::~BmpFile()
{
    if (fd_ >= 0)
        ::close(fd_);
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

// Hands out the rows of either kind of pixel data.
bool WalkRows(ByteSource& source, const BmpLayout& layout, RowSink& sink)
{
    if (!isRunLength(layout.format))
        return walkPackedRows(source, layout, sink);
    RunLengthWalk<RowSink>(source, layout, sink).walk();
    return true;
}

// Decodes bitmap bytes held in memory.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> data)
{
    ByteSource source(data);
    return decodeFrom(source);
}

// Decodes a bitmap file, read through a window rather than whole.
std::optional<Bitmap> LoadBmpFile(const std::string& linuxPath)
{
    BmpFile file(linuxPath);
    if (!file.isOpen())
        return std::nullopt;
    ByteSource source(file.fd(), file.size());
    return decodeFrom(source);
}
