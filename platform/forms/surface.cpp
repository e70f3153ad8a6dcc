#include "platform/forms/surface.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

// Sets one pixel if it lies on the surface.
void Surface::plot(int x, int y, QRgb rgb)
{
    if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
        reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = rgb;
}

// Fills the pixels from (left, top) to (right, bottom), both included, that lie on the surface.
void Surface::fillClipped(int left, int top, int right, int bottom, QRgb rgb)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.width() - 1);
    bottom = std::min(bottom, image_.height() - 1);
    for (int y = top; y <= bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        std::fill(row + left, row + right + 1, rgb);
    }
}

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
    fillClipped(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::max(from.x(), to.x()),
                std::max(from.y(), to.y()), color.rgb());
}

// A one-pixel outline through both corners.
void Surface::rectangle(QPoint from, QPoint to, const QColor& color)
{
    const int left = std::min(from.x(), to.x()), right = std::max(from.x(), to.x());
    const int top = std::min(from.y(), to.y()), bottom = std::max(from.y(), to.y());
    const QRgb rgb = color.rgb();
    fillClipped(left, top, right, top, rgb);
    fillClipped(left, bottom, right, bottom, rgb);
    fillClipped(left, top, left, bottom, rgb);
    fillClipped(right, top, right, bottom, rgb);
}

// A line from the first point up to, but not including, the second (Bresenham).
void Surface::line(QPoint from, QPoint to, const QColor& color)
{
    const QRgb rgb = color.rgb();
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    while (x != to.x() || y != to.y()) {
        plot(x, y, rgb);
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
