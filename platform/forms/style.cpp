#include "platform/forms/style.h"

#include "platform/forms/message_icon.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QWidget>

#include <algorithm>

namespace {

// A message box shows its icon at 32 pixels: the size of the toolkit's own image, which the
// toolkit never enlarged, and the size of the window icon.
constexpr int kMessageBoxIconSize = 32;

// The gap between an indicator and its caption.
constexpr int kLabelSpacing = 2;
// Indicators fit a 13-pixel line; below 8 pixels they could no longer be told apart.
constexpr int kLargestIndicator = 13;
constexpr int kSmallestIndicator = 8;

// The chevrons of a menu bar's overflow button, drawn here: the style's own come from image
// files, and reading those has Qt load every image-format plugin it has (TIFF, MNG, WebP, ...
// with their libraries) while the main window is made, a few milliseconds of every start.
QIcon extensionIcon(bool horizontal)
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), size / 8.0));
        const qreal unit = size / 16.0;
        for (const qreal at : {4.0, 8.5}) {
            const QPointF tip = horizontal ? QPointF((at + 3.5) * unit, 8 * unit)
                                           : QPointF(8 * unit, (at + 3.5) * unit);
            const QPointF ends[2] = {
                horizontal ? QPointF(at * unit, 4.5 * unit) : QPointF(4.5 * unit, at * unit),
                horizontal ? QPointF(at * unit, 11.5 * unit) : QPointF(11.5 * unit, at * unit)};
            painter.drawLine(ends[0], tip);
            painter.drawLine(tip, ends[1]);
        }
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        if (icon == SP_ToolBarHorizontalExtensionButton)
            return extensionIcon(true);
        if (icon == SP_ToolBarVerticalExtensionButton)
            return extensionIcon(false);
        if (icon == SP_MessageBoxWarning)
            return ExclamationIcon();
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return indicatorSize(widget);
        case PM_RadioButtonLabelSpacing:
        case PM_CheckBoxLabelSpacing:
            return kLabelSpacing;
        case PM_MessageBoxIconSize:
            return kMessageBoxIconSize;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    // Indicator and gap take two digit widths of the control's font.
    static int indicatorSize(const QWidget* widget)
    {
        const QFontMetrics metrics =
            widget != nullptr ? widget->fontMetrics() : QFontMetrics(QApplication::font());
        const int digit = metrics.horizontalAdvance(QLatin1Char('9'));
        return std::clamp(2 * digit - kLabelSpacing, kSmallestIndicator, kLargestIndicator);
    }
};

}  // namespace

// The application takes ownership.
QStyle* NewProgramStyle()
{
    return new ProgramStyle;
}
