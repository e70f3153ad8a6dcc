#pragma once
// A drop-down list that takes no typing (the combo box of the dropdown-list style): one entry
// of a fixed list is chosen, by the user or from code.

#include "platform/forms/control.h"

#include <functional>
#include <string>
#include <string_view>

class QComboBox;

class ComboBox : public Control {
public:
    explicit ComboBox(Form& form);
    // Raised when another entry is chosen, by the user or by setListIndex.
    std::function<void()> Click;

    void addItem(std::string_view text);
    int listCount() const;
    std::string list(int index) const;
    // The chosen entry, -1 for none (a new list); setting an index outside the list chooses none.
    int listIndex() const;
    void setListIndex(int index);
    // The chosen entry's text.
    std::string text() const;

protected:
    void fontChanged() override;

private:
    QComboBox* combo_;
};
