// The option button: one exclusive group per form, kept here rather than by the toolkit so that
// a button can be turned off from code and turning one on always raises its Click.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"

#include <QRadioButton>

#include <algorithm>

namespace {

// A click turns the button on, never off.
class RadioWidget : public QRadioButton {
public:
    explicit RadioWidget(QWidget* parent) : QRadioButton(parent) { setAutoExclusive(false); }

protected:
    void nextCheckState() override { setChecked(true); }
};

// The control's Qt radio button.
QRadioButton* radio(const Control& control)
{
    return static_cast<QRadioButton*>(control.widget());
}

} // namespace

// Joins its form's group; the user's click turns it on.
OptionButton::OptionButton(Form& form) : Control(form, new RadioWidget(form.clientArea()))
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
void OptionButton::setCaption(std::string_view caption)
{
    radio(*this)->setText(ToQString(caption));
}

std::string OptionButton::caption() const { return ToUtf8(radio(*this)->text()); }

// On: the others of the form go off without a Click, then this one raises its Click (also
// when it already was on). Off: quietly off.
void OptionButton::setValue(bool on)
{
    radio(*this)->setChecked(on);
    if (!on)
        return;
    for (OptionButton* other : form().window()->optionButtons)
        if (other != this)
            radio(*other)->setChecked(false);
    Raise(Click);
}

// Whether it is on.
bool OptionButton::value() const { return radio(*this)->isChecked(); }
