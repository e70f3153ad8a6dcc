#include "platform/forms/drop_down.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The keys an open list answers itself: Esc closes it, Enter chooses the entry.
bool isListKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Not editable; entries as long as the list's widest are shown whole when it drops down.
DropDownWidget::DropDownWidget(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    view()->installEventFilter(this);
}

void DropDownWidget::showPopup()
{
    if (aboutToDrop)
        aboutToDrop();
    QComboBox::showPopup();
}

// A form's Esc presses its cancel button through a shortcut, which the window system tries
// before the open list sees the key: the list claims Esc and Enter first, so that Esc closes
// only the list and Enter chooses its entry (the list itself chooses on this very event).
bool DropDownWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && isListKey(*static_cast<QKeyEvent*>(event)))
        event->accept();
    return QComboBox::eventFilter(watched, event);
}

QString DropDownWidget::closedText() const
{
    const QVariant shortText = itemData(currentIndex(), kClosedTextRole);
    return shortText.isValid() ? shortText.toString() : currentText();
}

// As the toolkit paints a combo box, with the chosen entry's closed text.
void DropDownWidget::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = closedText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
