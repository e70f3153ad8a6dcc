// Controls that show a picture: the image (stretched, or at its own size) and the picture box.

#include "platform/forms/image.h"

#include "platform/image/bitmap.h"
#include "platform/forms/accessibility.h"
#include "platform/forms/bitmap_image.h"
#include "platform/forms/form.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

// For the benchmark's start figure: with MURALO_BENCH_MARK_FIRST_PAINT set, the monotonic
// clock is printed once the first paint that shows a picture has finished.
void markFirstPicturePainted()
{
    static bool marked = std::getenv("MURALO_BENCH_MARK_FIRST_PAINT") == nullptr;
    if (marked)
        return;
    marked = true;
    QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("muralo-first-paint %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    });
}

// The device pixels a widget covers: on a screen with a device-pixel ratio above 1 a picture
// computed at the logical size would be enlarged when drawn, and look blocky.
QSize devicePixels(const QWidget* widget, QSize logical)
{
    const qreal ratio = widget->devicePixelRatioF();
    return QSize(int(std::lround(logical.width() * ratio)),
                 int(std::lround(logical.height() * ratio)));
}

// An image drawn 1:1 onto the device pixels.
QImage atDevicePixels(QImage image, const QWidget* widget)
{
    image.setDevicePixelRatio(widget->devicePixelRatioF());
    return image;
}

// Shows an image from its top-left corner, clipped; a click is a press and a release inside.
class PictureWidget : public QWidget {
public:
    // An image to a screen reader from the start: the interface is made when first shown.
    PictureWidget(const std::function<void()>& click, QWidget* parent)
        : QWidget(parent), click_(click)
    {
        SetAccessibleRole(this, AccessibleRole::Image);
    }

    QImage shown;
    QPoint at;  // where shown begins, in device pixels

    // In device pixels of the widget.
    uint32_t pixelAt(int x, int y) const
    {
        const QSize device = devicePixels(this, size());
        if (x < 0 || y < 0 || x >= device.width() || y >= device.height() ||
            !shown.valid(x - at.x(), y - at.y()))
            return 0;
        return shown.pixel(x - at.x(), y - at.y());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (shown.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(QPointF(at) / devicePixelRatioF(), shown);
        markFirstPicturePainted();
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Raise(click_);
    }

private:
    const std::function<void()>& click_;
};

// The control's widget.
PictureWidget* pictureWidget(const Control& control)
{
    return static_cast<PictureWidget*>(control.widget());
}

// The logical size of the part of a widget, from its top-left corner, that lies inside its
// parent (the client area of its window).
QSize visiblePart(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr)
        return widget->size();
    return widget->rect().intersected(QRect(-widget->pos(), parent->size())).size();
}

// A Qt image that owns the bitmap: its pixels are shown where they were decoded.
QImage imageOwning(Bitmap bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return QImage();
    auto* held = new Bitmap(std::move(bitmap));
    return QImage(
        reinterpret_cast<uchar*>(held->pixels.data()), held->width, held->height,
        qsizetype(held->width) * 4, QImage::Format_RGB32,
        [](void* bitmap) { delete static_cast<Bitmap*>(bitmap); }, held);
}

}  // namespace

// Without a picture the image paints nothing: the form's drawing shows through.
Image::Image(Form& form) : Control(form, new PictureWidget(Click, form.clientArea()))
{
}

// Stretched or at the natural size.
void Image::setStretch(bool on)
{
    stretch_ = on;
    refresh();
}

// A picture on show is computed again in its new shape.
void Image::setKeepAspect(bool on)
{
    if (keepAspect_ == on)
        return;
    keepAspect_ = on;
    if (stretch_)
        refresh();
}

// The empty picture clears the control.
void Image::setPicture(const Picture& picture)
{
    pictureWidget(*this)->shown = QImage();
    picture_ = picture;
    refresh();
}

// Computes what is shown from the picture and the size, once. A stretched picture from a file
// is read straight into the control's size. A file that can no longer be decoded leaves the
// control without a picture, as a failed load does.
void Image::refresh()
{
    PictureWidget* view = pictureWidget(*this);
    view->shown = QImage();
    if (picture_.isEmpty() || (stretch_ && view->size().isEmpty())) {
        view->update();
        return;
    }
    // Stretched to the control's device pixels, in the shape asked for.
    if (stretch_) {
        show(picture_.stretched(stretchTarget()));
        return;
    }
    // At natural size a picture pixel is a logical pixel, so that above a ratio of 1 it too is
    // stretched to the device pixels it covers.
    const QSize logical(picture_.width(), picture_.height());
    const QSize device = devicePixels(view, logical);
    if (device != logical) {
        show(picture_.stretched(device.width(), device.height()));
        return;
    } else if (const Bitmap* bitmap = picture_.bitmap()) {
        view->shown = ImageOfBitmap(*bitmap);
    } else {
        picture_ = Picture();
    }
    view->update();
}

// Shows pixels computed at the device pixels, or leaves the control without a picture where
// there are none.
void Image::show(std::optional<Bitmap> stretched)
{
    PictureWidget* view = pictureWidget(*this);
    if (stretched)
        view->shown = atDevicePixels(imageOwning(std::move(*stretched)), view);
    else
        picture_ = Picture();
    view->update();
}

int Image::stretchedWidth() const
{
    const QWidget* view = widget();
    return stretch_ && !view->size().isEmpty() ? devicePixels(view, view->size()).width() : 0;
}

int Image::stretchedHeight() const
{
    const QWidget* view = widget();
    return stretch_ && !view->size().isEmpty() ? devicePixels(view, view->size()).height() : 0;
}

StretchTarget Image::stretchTarget() const
{
    return {stretchedWidth(), stretchedHeight(),
            keepAspect_ ? PictureShape::Kept : PictureShape::Stretched};
}

// What setPicture shows, without computing the pixels here; a control that does not stretch
// or has no size computes them as setPicture does.
void Image::setStretchedPicture(const Picture& picture, std::optional<Bitmap> pixels)
{
    if (stretchedWidth() == 0 || picture.isEmpty()) {
        setPicture(picture);
        return;
    }
    pictureWidget(*this)->shown = QImage();
    picture_ = picture;
    show(std::move(pixels));
}

// A new size stretches again; a move does not.
void Image::geometryChanged()
{
    const PictureWidget* view = pictureWidget(*this);
    if (stretch_ && !picture_.isEmpty() && view->shown.size() != devicePixels(view, view->size()))
        refresh();
}

// The colour shown at a device pixel of the control.
uint32_t Image::renderedPixel(int x, int y) const
{
    return pictureWidget(*this)->pixelAt(x, y);
}

// Without a back colour the box shows the form under it.
PictureBox::PictureBox(Form& form) : Control(form, new PictureWidget(Click, form.clientArea()))
{
}

void PictureBox::setShrinkToFit(bool on)
{
    shrinkToFit_ = on;
}

// At its own size from the top-left corner, clipped: each picture pixel on one device pixel,
// so that a 1920-pixel picture covers 1920 pixels of the screen; only the part within the box
// is kept. Transparent parts stand on the box's back colour. A picture shrunk to fit is
// fitted into the part of the box on the client area.
BoxTarget PictureBox::shownTarget() const
{
    const QWidget* view = widget();
    const QSize box = devicePixels(view, view->size());
    const QSize area = shrinkToFit_ ? devicePixels(view, visiblePart(view)) : QSize();
    return {box.width(), box.height(), area.width(), area.height(),
            0xFF000000u | uint32_t(ToQColor(backColor()).rgb())};
}

void PictureBox::setPicture(const Picture& picture)
{
    setShownPicture(picture, picture.isEmpty() ? std::nullopt : picture.boxed(shownTarget()));
}

// Nothing to show from a picture leaves the box without one, as a failed load does.
void PictureBox::setShownPicture(const Picture& picture, std::optional<BoxPixels> pixels)
{
    PictureWidget* view = pictureWidget(*this);
    view->shown = QImage();
    view->at = QPoint();
    picture_ = pixels ? picture : Picture();
    if (pixels) {
        view->at = QPoint(pixels->left, pixels->top);
        view->shown = atDevicePixels(imageOwning(std::move(pixels->pixels)), view);
    }
    view->update();
}

// The colour of the picture at a device pixel of the control.
uint32_t PictureBox::renderedPixel(int x, int y) const
{
    return pictureWidget(*this)->pixelAt(x, y);
}
