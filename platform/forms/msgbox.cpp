// Modal message boxes, and the seam that answers them in tests.

#include "platform/forms/msgbox.h"

#include "platform/forms/application.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/run_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

bool recording = false;

// The icon bits of the style value: 16 stop, 32 question, 48 exclamation, 64 information.
QMessageBox::Icon iconOf(int16_t style)
{
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The window a box belongs to: the program's window that has the keyboard (a dialog when the
// box reports on it), else the main window; none while neither is on screen.
QWidget* ownerWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible())
        return active;
    Form* main = MainFormOrNull();
    return main != nullptr && main->widget()->isVisible() ? main->widget() : nullptr;
}

// The OK button as the program's other buttons look: their font, and no icon, which some
// desktops' themes would put on it.
void styleButtons(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons()) {
        button->setIcon(QIcon());
        button->setFont(ButtonFont());
    }
}

}  // namespace

// A box owned by the window it reports on, so that a window manager keeps it above that window
// (WM_TRANSIENT_FOR on X11); the end of the program closes it.
int16_t MsgBox(std::string_view prompt, int16_t style, std::string_view title)
{
    ReportAtSessionEnd(prompt);
    if (recording) {
        RecordedMessageBoxes().push_back({std::string(prompt), style, std::string(title)});
        return 1;
    }
    if (ProgramEnded() || CurrentSessionEnd() == SessionEnd::DisplayLost)
        return 1;
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(iconOf(style), ToQString(title), ToQString(prompt), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    styleButtons(box);
    if (QWidget* owner = ownerWindow()) {
        box.winId();
        box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    const EndHandlerId endHandler = AddEndHandler([&box] { box.done(QMessageBox::Ok); });
    SetMessageBoxOnScreen(true);
    box.exec();
    SetMessageBoxOnScreen(false);
    RemoveEndHandler(endHandler);
    // As after a modal form: the window that had the keyboard gets it back.
    if (previous != nullptr && previous->isVisible() && !ProgramEnded())
        previous->activateWindow();
    return 1;
}

// While on, boxes are recorded instead of shown.
void RecordMessageBoxesForTesting(bool on)
{
    recording = on;
}

// The boxes recorded so far, oldest first.
std::vector<RecordedMessage>& RecordedMessageBoxes()
{
    static std::vector<RecordedMessage> messages;
    return messages;
}
