// The drop-down list of fixed entries.

#include "platform/forms/combo_box.h"

#include "platform/forms/drop_down.h"
#include "platform/forms/form.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/screen.h"

#include <QComboBox>
#include <QSignalBlocker>

// As tall as one line of its font, like the drive list.
ComboBox::ComboBox(Form& form)
    : Control(form, new DropDownWidget(form.clientArea())),
      combo_(static_cast<DropDownWidget*>(widget()))
{
    QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) { Raise(Click); });
    setHeight(combo_->sizeHint().height() * Screen::twipsPerPixelY());
}

void ComboBox::addItem(std::string_view text, std::string_view shortText)
{
    const QSignalBlocker quiet(combo_);
    const int chosen = combo_->currentIndex();
    combo_->addItem(ToQString(text));
    const int added = combo_->count() - 1;
    combo_->setItemData(added, ToQString(text), Qt::ToolTipRole);
    if (!shortText.empty())
        combo_->setItemData(added, ToQString(shortText), DropDownWidget::kClosedTextRole);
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

std::string ComboBox::shownText() const
{
    return ToUtf8(combo_->closedText());
}

// The natural height follows the font.
void ComboBox::fontChanged()
{
    setHeight(combo_->sizeHint().height() * Screen::twipsPerPixelY());
}
