// Frames, rectangle shapes and lines: drawn on the form, never in the way of the mouse.

#include "platform/forms/accessibility.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/twips.h"

#include <QGroupBox>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// A rectangle outline along the widget's edges.
class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A line between two points of the widget.
class LineWidget : public QWidget {
public:
    explicit LineWidget(QWidget* parent) : QWidget(parent)
    {
        SetAccessibleRole(this, AccessibleRole::Separator);
    }
    QPoint from, to;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawLine(from, to);
    }
};

// Clicks go to what lies under a drawn control.
QWidget* drawnOnly(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// The frame's Qt group box.
QGroupBox* groupBox(const Control& control)
{
    return static_cast<QGroupBox*>(control.widget());
}

// A point of the client area in twips as a pixel.
QPoint pixelPoint(int x, int y)
{
    return QPoint(ClampCoordinate(TwipsToPixelsX(x)), ClampCoordinate(TwipsToPixelsY(y)));
}

}  // namespace

// The frame lies under the controls drawn inside it.
Frame::Frame(Form& form)
    : CaptionedControl(form, drawnOnly(new QGroupBox(form.clientArea())), Stacking::Frame)
{
}

// The caption in the frame's top edge.
void Frame::showCaption(const QString& shown)
{
    groupBox(*this)->setTitle(shown);
}

// Drawn over the controls, in the text colour of the form's palette.
Shape::Shape(Form& form)
    : Control(form, drawnOnly(new ShapeWidget(form.clientArea())), Stacking::Drawing)
{
}

// Drawn over the controls, in the text colour of the form's palette.
Line::Line(Form& form)
    : Control(form, drawnOnly(new LineWidget(form.clientArea())), Stacking::Drawing)
{
    place();
}

// Each end point moves the line.
void Line::setX1(int twips)
{
    x1_ = twips;
    place();
}
void Line::setY1(int twips)
{
    y1_ = twips;
    place();
}
void Line::setX2(int twips)
{
    x2_ = twips;
    place();
}
void Line::setY2(int twips)
{
    y2_ = twips;
    place();
}

// The control covers the pixels from one end to the other, both included.
void Line::place()
{
    const QPoint a = pixelPoint(x1_, y1_), b = pixelPoint(x2_, y2_);
    move(PixelsToTwipsX(std::min(a.x(), b.x())), PixelsToTwipsY(std::min(a.y(), b.y())),
         PixelsToTwipsX(std::abs(a.x() - b.x()) + 1), PixelsToTwipsY(std::abs(a.y() - b.y()) + 1));
}

// The ends relative to the widget.
void Line::geometryChanged()
{
    auto* line = static_cast<LineWidget*>(widget());
    line->from = pixelPoint(x1_, y1_) - line->pos();
    line->to = pixelPoint(x2_, y2_) - line->pos();
    line->update();
}
