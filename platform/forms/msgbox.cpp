// Modal message boxes, and the seam that answers them in tests.

#include "platform/forms/msgbox.h"

#include "platform/forms/application.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/run_state.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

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

} // namespace

// A plain top-level box over every window of the program; the end of the program closes it.
int16_t MsgBox(std::string_view prompt, int16_t style, std::string_view title)
{
    if (recording) {
        RecordedMessageBoxes().push_back({std::string(prompt), style, std::string(title)});
        return 1;
    }
    if (ProgramEnded())
        return 1;
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(iconOf(style), ToQString(title), ToQString(prompt), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    const EndHandlerId endHandler = AddEndHandler([&box] { box.done(QMessageBox::Ok); });
    box.exec();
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
