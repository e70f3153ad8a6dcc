// Menus of a form's menu bar: "&" marks the access key as in Qt; "-" is a separator.

#include "platform/forms/menu.h"

#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr std::string_view kSeparator = "-";

}  // namespace

// A top-level menu raises Click as it opens.
Menu::Menu(Form& form, std::string_view caption)
{
    menu_ = form.window()->menuBar()->addMenu(ToQString(caption));
    action_ = menu_->menuAction();
    QObject::connect(menu_, &QMenu::aboutToShow, menu_, [this] { Raise(Click); });
}

// An item raises Click when chosen; a separator is never chosen.
Menu::Menu(Menu& parent, std::string_view caption)
{
    if (caption == kSeparator) {
        action_ = parent.menu_->addSeparator();
        return;
    }
    action_ = parent.menu_->addAction(ToQString(caption));
    QObject::connect(action_, &QAction::triggered, action_, [this] { Raise(Click); });
}

// As given, "&" included.
std::string Menu::caption() const
{
    return action_->isSeparator() ? std::string(kSeparator) : ToUtf8(action_->text());
}

// As the user's choice.
void Menu::trigger()
{
    if (menu_ != nullptr)
        Raise(Click);
    else
        action_->trigger();
}
