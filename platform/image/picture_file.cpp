// Pictures of every format: the format from the first bytes, then its probe or decoder.
// Windows bitmaps keep their own path, which reads files through a bounded window; JPEG, PNG and
// WebP files are decoded as they are read, a piece at a time, HEIF files read where libheif
// asks; the files of the other formats are read whole (bounded) and decoded from memory.

#include "platform/image/picture_file.h"

#include "platform/image/bmp_format.h"
#include "platform/image/codecs.h"
#include "platform/image/placed_picture.h"
#include "platform/posix_file.h"

#include <unistd.h>

namespace {

// A placed picture of a format that makes no parts itself, up to this many times the part
// shown, is decoded as a thumbnail of the placed size and cut; a larger one whole.
constexpr uint64_t kPlacedPerPart = 4;

// A compressed file larger than the pictures we decode could ever need is not read.
constexpr uint64_t kMaxCompressedBytes = kMaxBitmapBytes;
// Most formats name their size in the first few hundred bytes; a JPEG may carry large
// segments (profiles, previews) before its frame header. JPEG and PNG are first tried on the
// head a stream's piece holds, so that a page's workers do not each hold the larger head.
constexpr size_t kProbeHeadBytes = 256 * 1024;
constexpr size_t kFirstProbeHeadBytes = FileStream::kPieceBytes;

// The first length bytes of the file (all of it when shorter), or nothing.
std::optional<std::vector<uint8_t>> readFile(const BmpFile& file, uint64_t length)
{
    if (!file.isOpen() || file.size() > kMaxCompressedBytes)
        return std::nullopt;
    std::vector<uint8_t> bytes(size_t(std::min(length, file.size())));
    if (ReadAt(file.fd(), bytes.data(), bytes.size(), 0) != bytes.size())
        return std::nullopt;
    return bytes;
}

// The JPEG or PNG file a bitmap holds as its pixels (BI_JPEG, BI_PNG).
struct Embedded {
    ImageFormat format = ImageFormat::Unknown;  // what the bitmap names
    std::span<const uint8_t> bytes;
};

// Nothing for any other bitmap. What the bytes are must be what the bitmap names: they are
// then decoded as a file of their own, a JPEG named PNG is not guessed at.
std::optional<Embedded> embeddedPicture(std::span<const uint8_t> data)
{
    const std::optional<BmpLayout> layout =
        ParseBmpLayout(data.first(std::min(data.size(), kBmpHeadBytes)), data.size());
    if (!layout || !IsEmbedded(layout->format))
        return std::nullopt;
    return Embedded{layout->format == PixelFormat::EmbeddedJpeg ? ImageFormat::Jpeg
                                                                : ImageFormat::Png,
                    data.subspan(size_t(layout->pixelOffset), size_t(layout->embeddedBytes))};
}

bool isAsNamed(const Embedded& inner)
{
    return RecogniseImageFormat(
               inner.bytes.first(std::min(inner.bytes.size(), kFormatHeadBytes))) == inner.format;
}

// The bitmap is read whole before its JPEG or PNG is decoded.
std::optional<ImageSize> probeEmbedded(const Embedded& inner)
{
    if (!isAsNamed(inner))
        return std::nullopt;
    std::optional<ImageSize> size =
        inner.format == ImageFormat::Jpeg ? ProbeJpeg(inner.bytes) : ProbePng(inner.bytes);
    if (size)
        size->readWhole = true;
    return size;
}

std::optional<Bitmap> decodeEmbedded(const Embedded& inner, const DecodeGoal& goal)
{
    if (!isAsNamed(inner))
        return std::nullopt;
    return inner.format == ImageFormat::Jpeg ? DecodeJpeg(inner.bytes, goal)
                                             : DecodePng(inner.bytes, goal);
}

std::optional<ImageSize> probe(ImageFormat format, std::span<const uint8_t> data)
{
    switch (format) {
    case ImageFormat::Bmp: {
        if (const std::optional<Embedded> inner = embeddedPicture(data))
            return probeEmbedded(*inner);
        const std::optional<BmpLayout> layout =
            ParseBmpLayout(data.first(std::min(data.size(), kBmpHeadBytes)), data.size());
        if (!layout)
            return std::nullopt;
        return ImageSize{layout->width, layout->height};
    }
    case ImageFormat::Jpeg:
        return ProbeJpeg(data);
    case ImageFormat::Png:
        return ProbePng(data);
    case ImageFormat::Webp:
        return ProbeWebp(data);
    case ImageFormat::Jxl:
        return ProbeJxl(data);
    case ImageFormat::Avif:
        return ProbeAvif(data);
    case ImageFormat::Heif:
        return ProbeHeif(data);
    case ImageFormat::Svg:
        return ProbeSvg(data);
    case ImageFormat::Gif:
        return ProbeGif(data);
    case ImageFormat::Tiff:
        return ProbeWithQt(data, "tiff");
    case ImageFormat::Unknown:
        break;
    }
    return std::nullopt;
}

std::optional<Bitmap> decode(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    switch (RecogniseImageFormat(data.first(std::min(data.size(), kFormatHeadBytes)))) {
    case ImageFormat::Bmp:
        if (const std::optional<Embedded> inner = embeddedPicture(data))
            return decodeEmbedded(*inner, goal);
        return goal.thumbnail() ? DecodeBmpThumbnail(data, goal.width, goal.height, goal.background)
                                : DecodeBmp(data, goal.background);
    case ImageFormat::Jpeg:
        return DecodeJpeg(data, goal);
    case ImageFormat::Png:
        return DecodePng(data, goal);
    case ImageFormat::Webp:
        return DecodeWebp(data, goal);
    case ImageFormat::Jxl:
        return DecodeJxl(data, goal);
    case ImageFormat::Avif:
        return DecodeAvif(data, goal);
    case ImageFormat::Heif:
        return DecodeHeif(data, goal);
    case ImageFormat::Svg:
        return DecodeSvg(data, goal);
    case ImageFormat::Gif:
        return DecodeGif(data, goal);
    case ImageFormat::Tiff:
        return DecodeWithQt(data, "tiff", goal);
    case ImageFormat::Unknown:
        break;
    }
    return std::nullopt;
}

// Hands the file's first bytes (all of it when shorter) to use, read into the thread's read
// window rather than a buffer of their own: each page worker reads many heads, and a buffer
// for each would be made and freed between the thumbnails it keeps. Nothing where the file
// cannot be read or is larger than any picture we decode.
template <typename Use>
auto withHead(const BmpFile& file, const Use& use) -> decltype(use(std::span<const uint8_t>()))
{
    static_assert(kBmpHeadBytes <= kFormatHeadBytes);
    if (!file.isOpen() || file.size() > kMaxCompressedBytes)
        return std::nullopt;
    const size_t length = size_t(std::min<uint64_t>(file.size(), kFormatHeadBytes));
    ByteSource source(file.fd(), file.size(), length);
    const uint8_t* head = length > 0 ? source.bytesAt(0, length) : nullptr;
    if (!head)
        return std::nullopt;
    return use(std::span<const uint8_t>(head, length));
}

std::optional<ImageFormat> formatOf(std::span<const uint8_t> head)
{
    const ImageFormat format = RecogniseImageFormat(head);
    if (format == ImageFormat::Unknown)
        return std::nullopt;
    return format;
}

// What the file's head tells: its format and, of a bitmap, whether it holds a JPEG or PNG and
// else its size.
struct HeadInfo {
    ImageFormat format = ImageFormat::Unknown;
    bool embedded = false;
    std::optional<ImageInfo> bitmap;
};

std::optional<HeadInfo> readHead(const BmpFile& file)
{
    return withHead(file, [&](std::span<const uint8_t> head) -> std::optional<HeadInfo> {
        const std::optional<ImageFormat> recognised = formatOf(head);
        if (!recognised)
            return std::nullopt;
        HeadInfo info{*recognised, false, std::nullopt};
        if (*recognised != ImageFormat::Bmp)
            return info;
        const std::optional<BmpLayout> layout =
            ParseBmpLayout(head.first(std::min(head.size(), kBmpHeadBytes)), file.size());
        info.embedded = layout && IsEmbedded(layout->format);
        if (layout && !info.embedded)
            info.bitmap = ImageInfo{ImageFormat::Bmp, layout->width, layout->height};
        return info;
    });
}

std::optional<Bitmap> loadFile(const std::string& linuxPath, const DecodeGoal& goal)
{
    BmpFile file(linuxPath);
    const std::optional<HeadInfo> head = readHead(file);
    if (!head)
        return std::nullopt;
    const ImageFormat format = head->format;
    if (format == ImageFormat::Bmp) {
        // A bitmap holding a JPEG or PNG is read whole (bounded), as the other formats are.
        if (head->embedded) {
            const std::optional<std::vector<uint8_t>> bytes = readFile(file, file.size());
            return bytes ? decode(*bytes, goal) : std::nullopt;
        }
        if (goal.partOnly())
            return BmpFilePart(file, goal.placedWidth, goal.placedHeight, goal.part,
                               goal.background);
        return goal.thumbnail() ? BmpFileThumbnail(file, goal.width, goal.height, goal.background)
                                : LoadBmpFile(linuxPath, goal.background);
    }
    if (format == ImageFormat::Jpeg || format == ImageFormat::Png) {
        if (file.size() > kMaxCompressedBytes)
            return std::nullopt;
        FileStream stream(file.fd(), file.size());
        return format == ImageFormat::Jpeg ? DecodeJpegStream(stream, goal)
                                           : DecodePngStream(stream, goal);
    }
    if (format == ImageFormat::Heif || format == ImageFormat::Webp) {
        if (file.size() > kMaxCompressedBytes)
            return std::nullopt;
        return format == ImageFormat::Heif ? DecodeHeifFile(file.fd(), file.size(), goal)
                                           : DecodeWebpFile(file.fd(), file.size(), goal);
    }
    const std::optional<std::vector<uint8_t>> bytes = readFile(file, file.size());
    if (!bytes)
        return std::nullopt;
    return decode(*bytes, goal);
}

// All but HEIF and TIFF make the part themselves: from their rows, a crop of the library's,
// or drawn at the placed size.
bool makesParts(const ImageInfo& info)
{
    return info.format != ImageFormat::Heif && info.format != ImageFormat::Tiff;
}

bool worthPlacing(const ImageInfo& info, int64_t placedWidth, int64_t placedHeight,
                  const PixelRect& part)
{
    if ((placedWidth == info.width && placedHeight == info.height) || placedWidth > INT32_MAX ||
        placedHeight > INT32_MAX || !FitsBitmapLimit(int(placedWidth), int(placedHeight)))
        return false;
    using Wide = unsigned __int128;
    return Wide(placedWidth) * Wide(placedHeight) <=
        Wide(part.width) * Wide(part.height) * kPlacedPerPart;
}

// The part taken out of the picture averaged into the placed size; a part as wide as the
// picture keeps its memory, its rows moved up, so that no second buffer is made beside it.
std::optional<Bitmap> partOfPlaced(Bitmap placed, const PixelRect& part)
{
    if (part.left != 0 || part.width != placed.width)
        return PlacedPart(placed, placed.width, placed.height, part);
    const size_t width = size_t(placed.width);
    const auto first = placed.pixels.begin() + ptrdiff_t(size_t(part.top) * width);
    std::move(first, first + ptrdiff_t(size_t(part.height) * width), placed.pixels.begin());
    placed.pixels.resize(size_t(part.height) * width);
    placed.height = int(part.height);
    return placed;
}

// The probe's size and estimate, with the file counted where its decoder reads it whole.
ImageInfo infoOf(ImageFormat format, const ImageSize& size, uint64_t fileBytes)
{
    const uint64_t file = size.readWhole ? fileBytes : 0;
    return ImageInfo{format,
                     size.width,
                     size.height,
                     size.decodeBytes + file,
                     size.thumbnailWidth,
                     size.thumbnailHeight,
                     size.thumbnailDecodeBytes + file};
}

}  // namespace

std::optional<ImageInfo> ProbeImage(std::span<const uint8_t> data)
{
    const ImageFormat format =
        RecogniseImageFormat(data.first(std::min(data.size(), kFormatHeadBytes)));
    const std::optional<ImageSize> size = probe(format, data);
    if (!size)
        return std::nullopt;
    return infoOf(format, *size, data.size());
}

// The head of the file first; the whole file only where the head does not hold the size.
std::optional<ImageInfo> ReadImageInfo(const std::string& linuxPath)
{
    BmpFile file(linuxPath);
    // A bitmap's size comes from the same head, unless it holds a JPEG or PNG.
    const std::optional<HeadInfo> head = readHead(file);
    if (!head)
        return std::nullopt;
    const ImageFormat format = head->format;
    if (format == ImageFormat::Bmp && !head->embedded)
        return head->bitmap;
    if (head->embedded) {
        const std::optional<std::vector<uint8_t>> whole = readFile(file, file.size());
        const std::optional<ImageSize> size =
            whole ? probe(ImageFormat::Bmp, *whole) : std::nullopt;
        return size ? std::optional(infoOf(ImageFormat::Bmp, *size, file.size())) : std::nullopt;
    }
    const bool streamed = format == ImageFormat::Jpeg || format == ImageFormat::Png;
    std::optional<std::vector<uint8_t>> bytes =
        readFile(file, streamed ? kFirstProbeHeadBytes : kProbeHeadBytes);
    if (!bytes)
        return std::nullopt;
    std::optional<ImageSize> size = probe(format, *bytes);
    if (!size && streamed && bytes->size() < file.size()) {
        bytes = readFile(file, kProbeHeadBytes);
        if (!bytes)
            return std::nullopt;
        size = probe(format, *bytes);
    }
    if (!size && bytes->size() < file.size()) {
        bytes = readFile(file, file.size());
        if (!bytes)
            return std::nullopt;
        size = probe(format, *bytes);
    }
    if (!size)
        return std::nullopt;
    return infoOf(format, *size, file.size());
}

uint64_t ThumbnailDecodeBytes(const ImageInfo& info, int targetWidth, int targetHeight)
{
    if (info.thumbnailWidth >= targetWidth && info.thumbnailHeight >= targetHeight &&
        info.thumbnailWidth > 0)
        return info.thumbnailDecodeBytes;
    return info.decodeBytes;
}

std::optional<Bitmap> DecodeImage(std::span<const uint8_t> data, uint32_t background)
{
    return decode(data, DecodeGoal{0, 0, background});
}

std::optional<Bitmap> LoadImageFile(const std::string& linuxPath, uint32_t background)
{
    return loadFile(linuxPath, DecodeGoal{0, 0, background});
}

std::optional<Bitmap> DecodeImageThumbnail(std::span<const uint8_t> data, int targetWidth,
                                           int targetHeight, uint32_t background)
{
    if (targetWidth <= 0 || targetHeight <= 0 || !FitsBitmapLimit(targetWidth, targetHeight))
        return std::nullopt;
    return decode(data, DecodeGoal{targetWidth, targetHeight, background});
}

std::optional<Bitmap> LoadImageThumbnail(const std::string& linuxPath, int targetWidth,
                                         int targetHeight, uint32_t background)
{
    if (targetWidth <= 0 || targetHeight <= 0 || !FitsBitmapLimit(targetWidth, targetHeight))
        return std::nullopt;
    return loadFile(linuxPath, DecodeGoal{targetWidth, targetHeight, background});
}

std::optional<Bitmap> LoadImagePart(const std::string& linuxPath, const ImageInfo& info,
                                    int64_t placedWidth, int64_t placedHeight,
                                    const PixelRect& part, uint32_t background)
{
    if (!IsPartOf(part, placedWidth, placedHeight))
        return std::nullopt;
    if (!makesParts(info) && worthPlacing(info, placedWidth, placedHeight, part)) {
        const std::optional<Bitmap> placed =
            loadFile(linuxPath, DecodeGoal{int(placedWidth), int(placedHeight), background});
        if (!placed || placed->width != placedWidth || placed->height != placedHeight)
            return std::nullopt;
        return partOfPlaced(std::move(*placed), part);
    }
    return loadFile(linuxPath, DecodeGoal{0, 0, background, placedWidth, placedHeight, part});
}
