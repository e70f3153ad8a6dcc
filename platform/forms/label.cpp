// The label: its caption, its access key, and the size it takes from its text.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/twips.h"

#include <QEvent>
#include <QLabel>
#include <QRawFont>

#include <algorithm>

namespace {

// The label is its own buddy, so that "&" marks an access key; the key then moves the focus
// to the control that follows the label in tab order at that moment.
class LabelWidget : public QLabel {
public:
    LabelWidget(Label& owner, QWidget* parent) : QLabel(parent), owner_(owner)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setBuddy(this);
    }

    // The size of the caption in the label's font; at least one line high.
    QSize textSize() const
    {
        const QSize hint = sizeHint();
        return QSize(text().isEmpty() ? 0 : hint.width(),
                     std::max(hint.height(), fontMetrics().height()));
    }

    // The height of textSize. A line whose characters are all in the font's first face is as
    // high as that face's ascent and descent make it, whatever the characters: that height is
    // measured once for the font and taken for every such caption, where measuring each
    // caption shaped its text again (24 captions a page). A line that needs another face, and
    // more than one line, are measured.
    int textHeight()
    {
        const QString caption = text();
        if (!isOneLine(caption))
            return textSize().height();
        if (!firstFace_.isValid())
            firstFace_ = QRawFont::fromFont(font());
        for (const char32_t c : caption.toUcs4())
            if (!firstFace_.supportsCharacter(uint(c)))
                return textSize().height();
        if (oneLineHeight_ < 0)
            oneLineHeight_ = textSize().height();
        return oneLineHeight_;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            if (Control* next = owner_.form().window()->tabOrder.nextFocusable(owner_.tabIndex()))
                next->widget()->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        return QLabel::event(event);
    }

    // A new font, the label's or the application's, is measured anew, as QLabel measures.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
            firstFace_ = QRawFont();
            oneLineHeight_ = -1;
        }
        QLabel::changeEvent(event);
    }

private:
    // Some text on one line: no control character (every line break but the separators is
    // one: LF, CR, NEL) and no line or paragraph separator.
    static bool isOneLine(const QString& caption)
    {
        return !caption.isEmpty() && std::none_of(caption.begin(), caption.end(), [](QChar c) {
            const QChar::Category category = c.category();
            return category == QChar::Other_Control || category == QChar::Separator_Line ||
                category == QChar::Separator_Paragraph;
        });
    }

    Label& owner_;
    QRawFont firstFace_;      // the font's first face, once a caption has asked
    int oneLineHeight_ = -1;  // the height of a line in it, once measured
};

// The control's Qt label.
LabelWidget* label(const Control& control)
{
    return static_cast<LabelWidget*>(control.widget());
}

// Texts stand at the top of the label, as on Windows.
Qt::Alignment qtAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case Alignment::Center:
        return Qt::AlignHCenter | Qt::AlignTop;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

// Plain text: a file name is never taken for markup.
Label::Label(Form& form)
    : CaptionedControl(form, new LabelWidget(*this, form.clientArea()), Stacking::Label)
{
}

// Plain text, kept; with auto-size on, the label takes the new caption's size.
void Label::showCaption(const QString& shown)
{
    label(*this)->setText(shown);
    if (autoSize_)
        fitToText();
    else
        geometryChanged();
}

// Turning auto-size on sizes the label at once.
void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        fitToText();
}

// Left, right or centred in the label's width.
void Label::setAlignment(Alignment alignment)
{
    label(*this)->setAlignment(qtAlignment(alignment));
}

// The label takes its text's size; the twips follow the pixels exactly. It grows and shrinks
// from the side its text is aligned to: a centred label keeps its centre, a right-aligned one
// its right edge.
void Label::fitToText()
{
    const QSize size = label(*this)->textSize();
    const int newWidth = PixelsToTwipsX(size.width());
    const Qt::Alignment alignment = label(*this)->alignment();
    int newLeft = left();
    if (alignment & Qt::AlignHCenter)
        newLeft += (width() - newWidth) / 2;
    else if (alignment & Qt::AlignRight)
        newLeft += width() - newWidth;
    move(newLeft, top(), newWidth, PixelsToTwipsY(size.height()));
}

// The text is never cut at the bottom: a label lower than its text is drawn as high as the
// text, whatever height it was given.
void Label::geometryChanged()
{
    QWidget* widget = this->widget();
    const int textHeight = label(*this)->textHeight();
    if (widget->height() < textHeight)
        widget->resize(widget->width(), textHeight);
}

// A new font sizes an auto-sized label again.
void Label::fontChanged()
{
    if (autoSize_)
        fitToText();
    else
        geometryChanged();
}
