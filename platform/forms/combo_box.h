#pragma once
// A drop-down list that takes no typing (the combo box of the dropdown-list style): one entry
// of a fixed list is chosen, by the user or from code.

#include "platform/forms/control.h"

#include <functional>
#include <string>
#include <string_view>

class DropDownWidget;

class ComboBox : public Control {
public:
    explicit ComboBox(Form& form);
    // Raised when another entry is chosen, by the user or by setListIndex.
    std::function<void()> Click;

    // An entry; with a short text, the closed list shows that one (a list narrower than its
    // entries), the open list and the entry's tooltip the whole text.
    void addItem(std::string_view text, std::string_view shortText = {});
    int listCount() const;
    std::string list(int index) const;
    // The chosen entry, -1 for none (a new list); setting an index outside the list chooses none.
    int listIndex() const;
    void setListIndex(int index);
    // The chosen entry's text.
    std::string text() const;
    // What the closed list shows of it.
    std::string shownText() const;

protected:
    void fontChanged() override;

private:
    DropDownWidget* combo_;
};
