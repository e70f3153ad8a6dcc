#include "platform/forms/tab_order.h"

#include "platform/forms/control.h"

#include <QWidget>

#include <algorithm>

namespace {

// Whether the focus can go to the control at this moment.
bool canTakeFocus(const Control* control)
{
    const QWidget* widget = control->widget();
    return widget->focusPolicy() != Qt::NoFocus && widget->isVisibleTo(widget->window()) &&
           widget->isEnabled();
}

} // namespace

// Controls join in creation order.
void TabOrder::add(Control* control)
{
    controls_.push_back(control);
}

void TabOrder::remove(Control* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// The controls that have a tab position, in tab order.
std::vector<Control*> TabOrder::sorted() const
{
    std::vector<Control*> order;
    for (Control* control : controls_)
        if (control->tabIndex() >= 0)
            order.push_back(control);
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->tabIndex() < b->tabIndex();
    });
    return order;
}

// Gives the window system the same order for Tab and Shift+Tab.
void TabOrder::reorder()
{
    QWidget* previous = nullptr;
    for (Control* control : sorted()) {
        if (control->widget()->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, control->widget());
        previous = control->widget();
    }
}

// Where the focus goes when a form is shown.
Control* TabOrder::firstFocusable() const
{
    for (Control* control : sorted())
        if (canTakeFocus(control))
            return control;
    return nullptr;
}

// Where a label's access key sends the focus.
Control* TabOrder::nextFocusable(int afterTabIndex) const
{
    const std::vector<Control*> order = sorted();
    const auto start =
        std::upper_bound(order.begin(), order.end(), afterTabIndex,
                         [](int index, const Control* c) { return index < c->tabIndex(); });
    for (auto it = start; it != order.end(); ++it)
        if (canTakeFocus(*it))
            return *it;
    for (auto it = order.begin(); it != start; ++it)
        if (canTakeFocus(*it))
            return *it;
    return nullptr;
}
