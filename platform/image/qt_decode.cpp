// TIFF (its first page) and animated WebP (its first frame) through Qt's image plugins:
// the size from the reader before any pixel, the orientation a TIFF names applied.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"

#include <QBuffer>
#include <QColorSpace>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <utility>

namespace {

// Wraps the caller's bytes without copying them, so the span's memory must outlive the array and
// the buffer and reader set up on it.
QByteArray bytesOf(std::span<const uint8_t> data)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                   qsizetype(data.size()));
}

std::optional<ImageSize> shownSize(QImageReader& reader)
{
    QSize size = reader.size();
    // An invalid QSize has a negative side, which the casts would turn into a huge unsigned
    // number, so it is ruled out first.
    if (!size.isValid() || !IsDecodableSize(uint64_t(size.width()), uint64_t(size.height())))
        return std::nullopt;
    // The quarter-turn bit is also set in the 270 degree and mirrored quarter turns, so one test
    // covers them: a stored 4000 x 3000 becomes 3000 x 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    return ImageSize{size.width(), size.height()};
}

}  // namespace

std::optional<ImageSize> ProbeWithQt(std::span<const uint8_t> data, const char* format)
{
    QByteArray bytes = bytesOf(data);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    return shownSize(reader);
}

std::optional<Bitmap> DecodeWithQt(std::span<const uint8_t> data, const char* format,
                                   const DecodeGoal& goal)
{
    QByteArray bytes = bytesOf(data);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // Makes read() return the picture already turned, matching the size from shownSize; without it
    // a quarter-turned oblong picture would fail the comparison below.
    reader.setAutoTransform(true);
    const std::optional<ImageSize> size = shownSize(reader);
    if (!size)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() != size->width || image.height() != size->height)
        return std::nullopt;
    ColourDescription colour;
    if (image.colorSpace().isValid()) {
        const QByteArray icc = image.colorSpace().iccProfile();
        colour.icc.assign(icc.begin(), icc.end());
    }
    // Straight, not premultiplied, alpha in 0xAARRGGBB words: the layout the row copy and the
    // PixelWords conversion work on.
    image.convertTo(QImage::Format_ARGB32);
    const ColourConversion conversion(colour, ColourLayout::PixelWords);
    Bitmap picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        uint32_t* row = &picture.pixels[size_t(y) * size_t(picture.width)];
        std::copy_n(reinterpret_cast<const uint32_t*>(image.constScanLine(y)), picture.width, row);
        // Colours are converted before blending, as the background does not share the picture's
        // profile.
        conversion.convertPixels(row, size_t(picture.width));
        ArgbRowOver(row, picture.width, goal.background, row);
    }
    return FinishDecode(std::move(picture), goal);
}
