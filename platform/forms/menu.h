#pragma once
// Menus of a form's menu bar. "&" marks the access key; the caption "-" is a separator.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Control;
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

// A menu that pops up over a form at a control, as a right click opens one: its items are given
// each time it opens ("&" marks the access key, "-" is a separator); choosing one raises Click
// with the item's index. Closing it without a choice raises nothing.
class PopupMenu {
public:
    explicit PopupMenu(Form& form);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    std::function<void(int Index)> Click;

    // Opens beside the point (twips from the control's top-left corner), the items in order.
    void popUp(const Control& control, int x, int y, const std::vector<std::string>& captions);
    bool shown() const;
    std::vector<std::string> captions() const;
    // Chooses the item as the user does, closing the menu.
    void choose(int index);
    void close();

    QMenu* menu() const { return menu_; }

private:
    QMenu* menu_;
};

// Calls the handler when the user asks for the control's pop-up menu: a right click (at the
// mouse), or the context-menu key or Shift+F10 while it has the focus (below its bottom-left
// corner, so that the menu does not hide it). X and Y are twips from the control's top-left corner.
void OnContextMenu(Control& control, std::function<void(int X, int Y)> handler);
