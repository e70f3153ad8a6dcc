// Menus of a form's menu bar: "&" marks the access key as in Qt; "-" is a separator.

#include "platform/forms/menu.h"

#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"

#include "platform/forms/control.h"
#include "platform/forms/twips.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <memory>

namespace {

constexpr std::string_view kSeparator = "-";

// Watches one control's widget for the requests of a pop-up menu. Qt turns a right click and
// the context-menu key into a context-menu event; Shift+F10 is the same request in Windows'
// keyboard rules, which Qt leaves as a plain key.
class ContextMenuFilter : public QObject {
public:
    ContextMenuFilter(QWidget* widget, std::function<void(int, int)> handler)
        : QObject(widget), widget_(widget), handler_(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != widget_)
            return false;
        if (event->type() == QEvent::ContextMenu) {
            auto* request = static_cast<QContextMenuEvent*>(event);
            const QPoint at = request->reason() == QContextMenuEvent::Mouse
                ? request->pos()
                : QPoint(0, widget_->height());
            raise(at);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
                raise(QPoint(0, widget_->height()));
                return true;
            }
        }
        return false;
    }

private:
    void raise(QPoint at) { Raise(handler_, PixelsToTwipsX(at.x()), PixelsToTwipsY(at.y())); }

    QWidget* widget_;
    std::function<void(int, int)> handler_;
};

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

// The menu belongs to the form's window and goes with it.
PopupMenu::PopupMenu(Form& form) : menu_(new QMenu(form.window()))
{
    QObject::connect(menu_, &QMenu::triggered, menu_, [this](QAction* action) {
        const int index = int(menu_->actions().indexOf(action));
        if (index >= 0)
            Raise(Click, index);
    });
}

PopupMenu::~PopupMenu() = default;

// The items replace those of the last opening; the menu opens without waiting for the choice.
void PopupMenu::popUp(const Control& control, int x, int y,
                      const std::vector<std::string>& captions)
{
    menu_->clear();
    for (const std::string& caption : captions) {
        if (caption == kSeparator)
            menu_->addSeparator();
        else
            menu_->addAction(ToQString(caption));
    }
    const QPoint at(TwipsToPixelsX(x), TwipsToPixelsY(y));
    menu_->popup(control.widget()->mapToGlobal(at));
}

bool PopupMenu::shown() const
{
    return menu_->isVisible();
}

// The items of the last opening, separators as "-".
std::vector<std::string> PopupMenu::captions() const
{
    std::vector<std::string> items;
    for (const QAction* action : menu_->actions())
        items.push_back(action->isSeparator() ? std::string(kSeparator) : ToUtf8(action->text()));
    return items;
}

// As the user's choice: the menu closes first, as it does under the mouse.
void PopupMenu::choose(int index)
{
    const QList<QAction*> actions = menu_->actions();
    if (index < 0 || index >= actions.size() || actions[index]->isSeparator())
        return;
    menu_->hide();
    actions[index]->trigger();
}

void PopupMenu::close()
{
    menu_->hide();
}

// The filter lives as long as the control's widget.
void OnContextMenu(Control& control, std::function<void(int X, int Y)> handler)
{
    QWidget* widget = control.widget();
    widget->setContextMenuPolicy(Qt::DefaultContextMenu);
    new ContextMenuFilter(widget, std::move(handler));
}
