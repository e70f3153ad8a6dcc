// The drop-down list on a QComboBox that is not editable.

#include "platform/forms/combo_box.h"

#include "platform/forms/form.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/screen.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

QComboBox* makeCombo(Form& form)
{
    auto* combo = new QComboBox(form.clientArea());
    combo->setEditable(false);
    // Entries as long as the list's widest are shown whole when it drops down.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

}  // namespace

// As tall as one line of its font, like the drive list.
ComboBox::ComboBox(Form& form)
    : Control(form, makeCombo(form)), combo_(static_cast<QComboBox*>(widget()))
{
    QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) { Raise(Click); });
    setHeight(combo_->sizeHint().height() * Screen::twipsPerPixelY());
}

void ComboBox::addItem(std::string_view text)
{
    const QSignalBlocker quiet(combo_);
    const int chosen = combo_->currentIndex();
    combo_->addItem(ToQString(text));
    // Qt chooses the first entry added; a list chooses nothing until told.
    combo_->setCurrentIndex(chosen);
}

int ComboBox::listCount() const
{
    return combo_->count();
}

std::string ComboBox::list(int index) const
{
    return index >= 0 && index < combo_->count() ? ToUtf8(combo_->itemText(index)) : std::string();
}

int ComboBox::listIndex() const
{
    return combo_->currentIndex();
}

// A choice from code is a click as the user's is, when it changes the entry.
void ComboBox::setListIndex(int index)
{
    if (index < 0 || index >= combo_->count())
        index = -1;
    if (index == combo_->currentIndex())
        return;
    {
        const QSignalBlocker quiet(combo_);
        combo_->setCurrentIndex(index);
    }
    Raise(Click);
}

std::string ComboBox::text() const
{
    return list(listIndex());
}

// The natural height follows the font.
void ComboBox::fontChanged()
{
    setHeight(combo_->sizeHint().height() * Screen::twipsPerPixelY());
}
