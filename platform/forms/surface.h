#pragma once
// The persistent drawing surface of a form's client area, in pixels, one-pixel pen, no
// antialiasing. Filled rectangles and outlines cover both corners; lines leave out their last
// point, as the drawing of the Windows the program was made for does.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

class Surface {
public:
    // Changes the size and keeps what was drawn where it still fits.
    void resize(QSize size, const QColor& fill);
    void clear(const QColor& fill);

    void fillRect(QPoint from, QPoint to, const QColor& color);
    void rectangle(QPoint from, QPoint to, const QColor& color);
    void line(QPoint from, QPoint to, const QColor& color);

    const QImage& image() const { return image_; }

private:
    QImage image_;
};
