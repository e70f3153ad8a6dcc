#pragma once
// Menus of a form's menu bar. "&" marks the access key; the caption "-" is a separator.

#include <functional>
#include <string>
#include <string_view>

class Form;
class QMenu;
class QAction;

class Menu {
public:
    // A top-level menu of the form's menu bar.
    Menu(Form& form, std::string_view caption);
    // An item (or separator) of a top-level menu.
    Menu(Menu& parent, std::string_view caption);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    std::function<void()> Click;
    std::string caption() const;
    // Chooses the item as a click does.
    void trigger();

    QMenu* menu() const { return menu_; }
    QAction* action() const { return action_; }

private:
    QMenu* menu_ = nullptr;
    QAction* action_ = nullptr;
};
