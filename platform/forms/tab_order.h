#pragma once
// The keyboard order of one form's controls: sorted by tab index, ties in creation order.

#include <vector>

class Control;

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

private:
    std::vector<Control*> sorted() const;
    std::vector<Control*> controls_;
};
