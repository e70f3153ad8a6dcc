#include "platform/forms/tab_order.h"

#include "platform/forms/control.h"
#include "platform/forms/controls.h"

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

const OptionButton* asOption(const Control* control)
{
    return dynamic_cast<const OptionButton*>(control);
}

}  // namespace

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

// A group is entered at its button that is on, or at its first one that can take the focus
// when none that is on can.
Control* TabOrder::stopFor(Control* control) const
{
    if (control == nullptr || asOption(control) == nullptr)
        return control;
    Control* first = nullptr;
    for (Control* member : sorted()) {
        const OptionButton* option = asOption(member);
        if (option == nullptr || !canTakeFocus(member))
            continue;
        if (option->value())
            return member;
        if (first == nullptr)
            first = member;
    }
    return first;
}

// Where the focus goes when a form is shown.
Control* TabOrder::firstFocusable() const
{
    for (Control* control : sorted())
        if (canTakeFocus(control))
            return stopFor(control);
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
            return stopFor(*it);
    for (auto it = order.begin(); it != start; ++it)
        if (canTakeFocus(*it))
            return stopFor(*it);
    return nullptr;
}

// Tab from a control: the next control that can take the focus, passing over the rest of the
// group when it leaves an option button.
Control* TabOrder::step(const Control* from, TabDirection direction) const
{
    std::vector<Control*> order = sorted();
    if (direction == TabDirection::Backward)
        std::reverse(order.begin(), order.end());
    const auto at = std::find(order.begin(), order.end(), from);
    const std::size_t count = order.size();
    const std::size_t start = at == order.end() ? count - 1 : std::size_t(at - order.begin());
    const bool leavingGroup = from != nullptr && asOption(from) != nullptr;
    for (std::size_t i = 1; i <= count; ++i) {
        Control* candidate = order[(start + i) % count];
        if (candidate == from || !canTakeFocus(candidate))
            continue;
        if (leavingGroup && asOption(candidate) != nullptr)
            continue;
        return stopFor(candidate);
    }
    return nullptr;
}

// The arrow keys inside the group follow the tab order of its buttons.
OptionButton* TabOrder::nextInGroup(const OptionButton* from, TabDirection direction) const
{
    std::vector<OptionButton*> group;
    for (Control* control : sorted())
        if (auto* option = dynamic_cast<OptionButton*>(control))
            group.push_back(option);
    if (direction == TabDirection::Backward)
        std::reverse(group.begin(), group.end());
    const auto at = std::find(group.begin(), group.end(), from);
    if (at == group.end())
        return const_cast<OptionButton*>(from);
    const std::size_t start = std::size_t(at - group.begin());
    for (std::size_t i = 1; i < group.size(); ++i) {
        OptionButton* candidate = group[(start + i) % group.size()];
        if (canTakeFocus(candidate))
            return candidate;
    }
    return const_cast<OptionButton*>(from);
}

// The focus can sit on a widget inside a control (a list's viewport).
Control* TabOrder::controlOf(const QWidget* widget) const
{
    for (; widget != nullptr; widget = widget->parentWidget())
        for (Control* control : controls_)
            if (control->widget() == widget)
                return control;
    return nullptr;
}
