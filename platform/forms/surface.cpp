#include "platform/forms/surface.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The pixels of a surface for the length of one drawing call. QImage::scanLine checks on
// every call whether the image is shared and must be copied; a cell frame is some two
// thousand pixels, so the check is made once here instead.
class Pixels {
public:
    explicit Pixels(QImage& image)
        : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()),
          height_(image.height())
    {
    }

    QRgb* row(int y) const { return reinterpret_cast<QRgb*>(bits_ + qsizetype(y) * stride_); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    uchar* bits_;
    qsizetype stride_;
    int width_, height_;
};

// Fills the pixels from (left, top) to (right, bottom), both included, that lie on the surface.
// A row goes through wmemset, which the C library writes a vector at a time, a column pixel by
// pixel: the form's frames are drawn again at every paint of the window, twice a page.
void fillClipped(const Pixels& pixels, int left, int top, int right, int bottom, QRgb rgb)
{
    static_assert(sizeof(wchar_t) == sizeof(QRgb));
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, pixels.width() - 1);
    bottom = std::min(bottom, pixels.height() - 1);
    if (left > right)
        return;
    if (left == right) {
        for (int y = top; y <= bottom; ++y)
            pixels.row(y)[left] = rgb;
        return;
    }
    wchar_t value;
    std::memcpy(&value, &rgb, sizeof value);
    for (int y = top; y <= bottom; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(pixels.row(y) + left), value,
                     size_t(right - left + 1));
}

int signOf(int v)
{
    return (v > 0) - (v < 0);
}

}  // namespace

// New size; the old drawing stays at the top-left corner, the rest is the fill colour.
void Surface::resize(QSize size, const QColor& fill)
{
    if (size == image_.size())
        return;
    QImage resized(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    resized.fill(fill);
    if (!image_.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        painter.drawImage(0, 0, image_);
    }
    image_ = resized;
}

// The whole surface in one colour.
void Surface::clear(const QColor& fill)
{
    image_.fill(fill);
}

// A filled rectangle between two corners, both included.
void Surface::fillRect(QPoint from, QPoint to, const QColor& color)
{
    if (image_.isNull())
        return;
    fillClipped(Pixels(image_), std::min(from.x(), to.x()), std::min(from.y(), to.y()),
                std::max(from.x(), to.x()), std::max(from.y(), to.y()), color.rgb());
}

// A one-pixel outline through both corners.
void Surface::rectangle(QPoint from, QPoint to, const QColor& color)
{
    const int left = std::min(from.x(), to.x()), right = std::max(from.x(), to.x());
    const int top = std::min(from.y(), to.y()), bottom = std::max(from.y(), to.y());
    if (image_.isNull())
        return;
    const Pixels pixels(image_);
    const QRgb rgb = color.rgb();
    fillClipped(pixels, left, top, right, top, rgb);
    fillClipped(pixels, left, bottom, right, bottom, rgb);
    fillClipped(pixels, left, top, left, bottom, rgb);
    fillClipped(pixels, right, top, right, bottom, rgb);
}

// A line from the first point up to, but not including, the second (Bresenham). Across or
// down, as every line of the form's frames is, it is the span of pixels before that point.
void Surface::line(QPoint from, QPoint to, const QColor& color)
{
    if (image_.isNull() || from == to)
        return;
    const Pixels pixels(image_);
    const QRgb rgb = color.rgb();
    if (from.y() == to.y() || from.x() == to.x()) {
        const QPoint step(signOf(to.x() - from.x()), signOf(to.y() - from.y()));
        const QPoint last = to - step;
        fillClipped(pixels, std::min(from.x(), last.x()), std::min(from.y(), last.y()),
                    std::max(from.x(), last.x()), std::max(from.y(), last.y()), rgb);
        return;
    }
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    while (x != to.x() || y != to.y()) {
        if (pixels.contains(x, y))
            pixels.row(y)[x] = rgb;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}
