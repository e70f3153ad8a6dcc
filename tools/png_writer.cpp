// PNG files through Qt's image writer, which adds no time stamp, so the same picture always
// gives the same bytes.

#include "tools/png_writer.h"

#include <QImage>
#include <QString>

#include <cstring>

namespace {

bool write(const Bitmap& picture, const std::string& path, QImage::Format format)
{
    QImage image(picture.width, picture.height, format);
    if (image.isNull())
        return false;
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        std::memcpy(line, picture.pixels.data() + size_t(y) * size_t(picture.width),
                    size_t(picture.width) * sizeof(uint32_t));
    }
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

// Writes the picture as PNG.
bool WritePng(const Bitmap& picture, const std::string& path)
{
    return write(picture, path, QImage::Format_RGB32);
}

bool WritePngWithAlpha(const Bitmap& picture, const std::string& path)
{
    return write(picture, path, QImage::Format_ARGB32);
}
