#include "platform/forms/style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QWidget>

#include <algorithm>

namespace {

// The gap between an indicator and its caption.
constexpr int kLabelSpacing = 2;
// Indicators fit a 13-pixel line; below 8 pixels they could no longer be told apart.
constexpr int kLargestIndicator = 13;
constexpr int kSmallestIndicator = 8;

class ProgramStyle : public QProxyStyle {
public:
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
