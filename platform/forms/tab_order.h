#pragma once
// The keyboard order of one form's controls: sorted by tab index, ties in creation order. The
// form's option buttons are one stop of it, as a group of option buttons is on Windows: Tab
// enters the group at the button that is on and leaves it in one step, and the arrow keys move
// inside it.

#include <vector>

class Control;
class OptionButton;
class QWidget;

enum class TabDirection { Forward, Backward };

class TabOrder {
public:
    void add(Control* control);
    void remove(Control* control);
    // Chains the focusable controls in the window system in tab order.
    void reorder();

    // The first control that can take the focus now, in tab order.
    Control* firstFocusable() const;
    // The next control after a tab position that can take the focus now, wrapping around.
    Control* nextFocusable(int afterTabIndex) const;
    // Where Tab (or Shift+Tab) goes from a control, wrapping around; from nowhere (nullptr) it
    // goes to the first or the last stop. Nullptr when nothing can take the focus.
    Control* step(const Control* from, TabDirection direction) const;
    // The next or previous option button of the group that can take the focus, wrapping
    // around; the button itself when no other one can.
    OptionButton* nextInGroup(const OptionButton* from, TabDirection direction) const;
    // The control whose widget is or holds this widget; nullptr for none of this form's.
    Control* controlOf(const QWidget* widget) const;
    // Every control of the form, in creation order; those with a tab position in tab order.
    const std::vector<Control*>& controls() const { return controls_; }
    std::vector<Control*> sorted() const;

private:
    // The stop a control stands for: an option button stands for its group's entry.
    Control* stopFor(Control* control) const;
    std::vector<Control*> controls_;
};
