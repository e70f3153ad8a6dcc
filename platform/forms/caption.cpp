// Captions of the controls that show one: what is shown, and what a screen reader reads.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/visible_text.h"

#include <QString>

namespace {

// A text caption without its access-key marks: "&" before a character goes, "&&" is one "&".
QString withoutAccessKey(const QString& text)
{
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        spoken += text[i];
    }
    return spoken;
}

}  // namespace

// The caption as given; the widget shows it at once.
void CaptionedControl::setCaption(std::string_view caption)
{
    caption_ = std::string(caption);
    captionChanged();
}

void CaptionedControl::setCaptionKind(CaptionKind kind)
{
    captionKind_ = kind;
    captionChanged();
}

// A file name's "&" is no access key: as one, it would also choose the file by Alt and a letter.
void CaptionedControl::captionChanged()
{
    const bool asIs = captionKind_ == CaptionKind::FileName;
    showCaption(asIs ? VisibleNameWithoutAccessKey(caption_) : ToQString(caption_));
    form().window()->accessibleNamesChanged();
}

// As it is seen: a file name with its marks, a text without its access-key mark.
std::string CaptionedControl::spokenCaption() const
{
    if (captionKind_ == CaptionKind::FileName)
        return ToUtf8(VisibleName(caption_));
    return ToUtf8(withoutAccessKey(ToQString(caption_)));
}
