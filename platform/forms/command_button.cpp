// The command button: pressed by a click, by Space or Enter when it has the focus, and by Esc
// anywhere in its form when it is the form's cancel button.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

// A push button outside a dialog does nothing on Enter; the program's buttons are pressed.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(QWidget* parent) : QPushButton(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The control's Qt button.
QPushButton* button(const Control& control)
{
    return static_cast<QPushButton*>(control.widget());
}

}  // namespace

// Neither default nor auto-default: Enter presses only the button with the focus.
CommandButton::CommandButton(Form& form)
    : CaptionedControl(form, new ButtonWidget(form.clientArea()))
{
    button(*this)->setAutoDefault(false);
    button(*this)->setDefault(false);
    QObject::connect(button(*this), &QPushButton::clicked, button(*this), [this] { Raise(Click); });
}

// A destroyed button is no longer its form's cancel button.
CommandButton::~CommandButton()
{
    if (form().window()->cancelButton == this)
        form().window()->cancelButton = nullptr;
}

// The caption on the button.
void CommandButton::showCaption(const QString& shown)
{
    button(*this)->setText(shown);
}

// One cancel button per form: the last one set wins.
void CommandButton::setCancel(bool on)
{
    FormWindow* window = form().window();
    if (on)
        window->cancelButton = this;
    else if (window->cancelButton == this)
        window->cancelButton = nullptr;
}

// As a click: nothing happens while the button is disabled.
void CommandButton::press()
{
    button(*this)->click();
}
