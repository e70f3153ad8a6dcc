#include "platform/forms/visible_text.h"

#include "platform/utf8.h"

#include <cstddef>

namespace {

// IPAGothic, the program's face, has this glyph; the control pictures block it lacks.
constexpr char16_t kLineBreakMark = u'\u23CE';

bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 ||
        c == 0x2029;
}

// Controls, format characters (category Cf), and what Qt itself counts as no character.
bool isInvisible(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format ||
        category == QChar::Other_Surrogate || c == 0xFFFE || c == 0xFFFF;
}

QString codeMark(char32_t c)
{
    return QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// A byte of a name written under another encoding: its value, so that two such names stay
// apart where replacement characters would make them alike.
QString byteMark(unsigned char byte)
{
    return QStringLiteral("<0x%1>").arg(
        QString::number(uint(byte), 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

}  // namespace

// Walks the name by code points, so that a character beyond the BMP is one character.
QString VisibleName(std::string_view utf8Name)
{
    QString shown;
    shown.reserve(qsizetype(utf8Name.size()));
    for (std::size_t pos = 0; pos < utf8Name.size();) {
        const Utf8Char decoded = DecodeUtf8(utf8Name, pos);
        if (decoded.length == 0) {
            shown += byteMark(static_cast<unsigned char>(utf8Name[pos]));
            ++pos;
            continue;
        }
        const char32_t c = decoded.code;
        pos += decoded.length;
        if (isLineBreak(c))
            shown += QChar(kLineBreakMark);
        else if (isInvisible(c))
            shown += codeMark(c);
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

// "&&" is how Qt's buttons and labels draw one "&".
QString VisibleNameWithoutAccessKey(std::string_view utf8Name)
{
    QString shown = VisibleName(utf8Name);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}
