#include "platform/forms/message_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The shapes in a square of 32 units, the size the boxes show the icon at.
constexpr qreal kUnits = 32;
const QColor kFill(0xFF, 0xE0, 0x00);
const QColor kInk(0x00, 0x00, 0x00);
const QColor kShadow(0x00, 0x00, 0x00, 0x50);

QPainterPath triangle(QPointF offset)
{
    QPainterPath path;
    path.moveTo(QPointF(16, 2) + offset);
    path.lineTo(QPointF(30, 28) + offset);
    path.lineTo(QPointF(2, 28) + offset);
    path.closeSubpath();
    return path;
}

// The mark: a bar narrowing downwards, and its dot.
QPainterPath exclamationMark()
{
    QPainterPath path;
    path.moveTo(14.3, 10);
    path.lineTo(17.7, 10);
    path.lineTo(16.8, 20.5);
    path.lineTo(15.2, 20.5);
    path.closeSubpath();
    path.addEllipse(QPointF(16, 24), 1.8, 1.8);
    return path;
}

void drawExclamation(QPainter& painter, const QRectF& target)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / kUnits, target.height() / kUnits);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kShadow);
    painter.drawPath(triangle(QPointF(1.5, 1.5)));
    painter.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kFill);
    painter.drawPath(triangle(QPointF(0, 0)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPath(exclamationMark());
    painter.restore();
}

// Asked for a pixmap, it draws one of exactly the size asked for: the toolkit asks for the
// device pixels of the screen (32 x 32 at a ratio of 1, 64 x 64 at 2).
class ExclamationEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        drawExclamation(*painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QIconEngine* clone() const override { return new ExclamationEngine; }
};

}  // namespace

QIcon ExclamationIcon()
{
    return QIcon(new ExclamationEngine);
}
