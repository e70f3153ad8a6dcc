#include "core/error_message.h"

#include "platform/forms/msgbox.h"
#include "platform/texts.h"

// Shows the message modally and returns when it has been closed.
void ShowErrorMessage(std::string_view text)
{
    MsgBox(text, MB_OK | MB_ICONEXCLAMATION, Tr("ShowErrorMessage", "エラー"));
}
