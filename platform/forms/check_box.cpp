// The check box: value 1 ticked, 0 not; Click on every change of value.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/notify.h"

#include <QCheckBox>

namespace {

// The control's Qt check box.
QCheckBox* checkBox(const Control& control)
{
    return static_cast<QCheckBox*>(control.widget());
}

}  // namespace

// The user's click raises Click.
CheckBox::CheckBox(Form& form) : CaptionedControl(form, new QCheckBox(form.clientArea()))
{
    QObject::connect(checkBox(*this), &QAbstractButton::clicked, checkBox(*this),
                     [this] { Raise(Click); });
}

// The caption beside the box.
void CheckBox::showCaption(const QString& shown)
{
    checkBox(*this)->setText(shown);
}

// Values other than 0 and 1 (a hand-edited settings file) show as not ticked. A change of
// value from code raises Click as the user's does.
void CheckBox::setValue(int16_t value)
{
    const bool ticked = value == 1;
    if (ticked == checkBox(*this)->isChecked())
        return;
    checkBox(*this)->setChecked(ticked);
    Raise(Click);
}

// 1 ticked, 0 not.
int16_t CheckBox::value() const
{
    return checkBox(*this)->isChecked() ? 1 : 0;
}
