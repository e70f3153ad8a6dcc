// The horizontal scroll bar. Its value is kept here: Change is raised from this value, once per
// change, whatever Qt signals while a range is set.

#include "platform/forms/scrollbar.h"

#include "platform/forms/form.h"
#include "platform/forms/notify.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// With the focus, the arrows take the small step, Page Up and Page Down the large one, Home
// and End go to the ends (Qt's scroll bar leaves the arrows to the view it scrolls).
class ScrollBarWidget : public QScrollBar {
public:
    explicit ScrollBarWidget(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const SliderAction action = actionOf(event->key());
        if (action == SliderNoAction) {
            QScrollBar::keyPressEvent(event);
            return;
        }
        event->accept();
        triggerAction(action);
    }

private:
    static SliderAction actionOf(int key)
    {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            return SliderSingleStepSub;
        case Qt::Key_Right:
        case Qt::Key_Down:
            return SliderSingleStepAdd;
        case Qt::Key_PageUp:
            return SliderPageStepSub;
        case Qt::Key_PageDown:
            return SliderPageStepAdd;
        case Qt::Key_Home:
            return SliderToMinimum;
        case Qt::Key_End:
            return SliderToMaximum;
        default:
            return SliderNoAction;
        }
    }
};

// The control's Qt scroll bar.
QScrollBar* bar(const Control& control)
{
    return static_cast<QScrollBar*>(control.widget());
}

}  // namespace

// The range of the controls the program was made for, not Qt's 0 to 99. The thumb reports
// its value once, when it is released.
HScrollBar::HScrollBar(Form& form) : Control(form, new ScrollBarWidget(form.clientArea()))
{
    QScrollBar* scrollBar = bar(*this);
    scrollBar->setTracking(false);
    {
        const QSignalBlocker quiet(scrollBar);
        scrollBar->setRange(min_, max_);
        scrollBar->setValue(value_);
        scrollBar->setSingleStep(smallChange_);
        scrollBar->setPageStep(largeChange_);
    }
    QObject::connect(scrollBar, &QAbstractSlider::valueChanged, scrollBar,
                     [this](int value) { takeValue(int16_t(value)); });
}

// The range as given; the bar holds min to max(min, max).
void HScrollBar::setMin(int16_t value)
{
    min_ = value;
    applyRange();
}

void HScrollBar::setMax(int16_t value)
{
    max_ = value;
    applyRange();
}

// The arrows' step and the trough's step; Qt takes no step below 1.
void HScrollBar::setSmallChange(int16_t value)
{
    smallChange_ = value;
    bar(*this)->setSingleStep(std::max<int>(value, 1));
}

void HScrollBar::setLargeChange(int16_t value)
{
    largeChange_ = value;
    bar(*this)->setPageStep(std::max<int>(value, 1));
}

// Values outside the range are brought into it.
void HScrollBar::setValue(int16_t value)
{
    const int16_t clamped = std::clamp(value, min_, std::max(min_, max_));
    {
        const QSignalBlocker quiet(bar(*this));
        bar(*this)->setValue(clamped);
    }
    takeValue(clamped);
}

// A maximum below the minimum leaves the single value of the minimum; a value that the new
// range moves raises Change.
void HScrollBar::applyRange()
{
    QScrollBar* scrollBar = bar(*this);
    {
        const QSignalBlocker quiet(scrollBar);
        scrollBar->setRange(min_, std::max(min_, max_));
    }
    takeValue(int16_t(scrollBar->value()));
}

// Raises Change once for every new value.
void HScrollBar::takeValue(int16_t value)
{
    if (value == value_)
        return;
    value_ = value;
    Raise(Change);
}
