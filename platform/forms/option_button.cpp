// The option button: one exclusive group per form, kept here rather than by the toolkit so that
// a button can be turned off from code and turning one on always raises its Click. The buttons
// are still the toolkit's auto-exclusive ones, so that a screen reader hears radio buttons, not
// check boxes; the toolkit's group is the same (the buttons of one client area).

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <optional>

namespace {

// A click turns the button on, never off. The arrow keys move to the group's next or previous
// button that can take the focus, wrapping around, and turn it on, which raises its Click.
class RadioWidget : public QRadioButton {
public:
    RadioWidget(OptionButton& owner, QWidget* parent) : QRadioButton(parent), owner_(owner) {}

    // The toolkit keeps its group's last button on; for a moment it is no member.
    void turnOff()
    {
        if (!isChecked())
            return;
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
    }

protected:
    void nextCheckState() override { setChecked(true); }

    void keyPressEvent(QKeyEvent* event) override
    {
        const std::optional<TabDirection> direction = arrowDirection(*event);
        if (!direction) {
            QRadioButton::keyPressEvent(event);
            return;
        }
        event->accept();
        OptionButton* next = owner_.form().window()->tabOrder.nextInGroup(&owner_, *direction);
        if (next == &owner_)
            return;
        next->widget()->setFocus(Qt::TabFocusReason);
        next->setValue(true);
    }

private:
    static std::optional<TabDirection> arrowDirection(const QKeyEvent& event)
    {
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return std::nullopt;
        switch (event.key()) {
        case Qt::Key_Down:
        case Qt::Key_Right:
            return TabDirection::Forward;
        case Qt::Key_Up:
        case Qt::Key_Left:
            return TabDirection::Backward;
        default:
            return std::nullopt;
        }
    }

    OptionButton& owner_;
};

// The control's Qt radio button.
RadioWidget* radio(const Control& control)
{
    return static_cast<RadioWidget*>(control.widget());
}

}  // namespace

// Joins its form's group; the user's click turns it on.
OptionButton::OptionButton(Form& form)
    : CaptionedControl(form, new RadioWidget(*this, form.clientArea()))
{
    form.window()->optionButtons.push_back(this);
    QObject::connect(radio(*this), &QAbstractButton::clicked, radio(*this),
                     [this] { setValue(true); });
}

// Leaves the group.
OptionButton::~OptionButton()
{
    auto& group = form().window()->optionButtons;
    group.erase(std::remove(group.begin(), group.end(), this), group.end());
}

// The caption beside the button.
void OptionButton::showCaption(const QString& shown)
{
    radio(*this)->setText(shown);
}

// On: the others of the form go off without a Click, then this one raises its Click (also
// when it already was on). Off: quietly off.
void OptionButton::setValue(bool on)
{
    if (!on) {
        radio(*this)->turnOff();
        return;
    }
    radio(*this)->setChecked(true);
    for (OptionButton* other : form().window()->optionButtons)
        if (other != this)
            radio(*other)->turnOff();
    Raise(Click);
}

// Whether it is on.
bool OptionButton::value() const
{
    return radio(*this)->isChecked();
}
