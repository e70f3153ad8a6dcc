#include "platform/forms/fonts.h"

#include "platform/forms/qt_convert.h"

#include <QStringList>

namespace {

// 14 pixels at 96 dots per inch: half-width characters are then exactly 7 pixels wide, so that
// a caption of n bytes is n digit widths wide.
constexpr double kDefaultPoints = 10.5;
constexpr double kButtonPoints = 13.2;

// IPAGothic (fonts-ipafont-gothic) first; fontconfig finds another Japanese face otherwise.
// The colour emoji come before fontconfig's own fallback, which would draw some of them from a
// text face in black and white and others in colour in one name.
QStringList gothicFamilies()
{
    return {QStringLiteral("IPAGothic"),        QStringLiteral("IPAPGothic"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL Gothic"),
            QStringLiteral("TakaoGothic"),      QStringLiteral("Noto Color Emoji"),
            QStringLiteral("Sans Serif")};
}

// The names the program uses for the Japanese Gothic face.
bool isGothicName(std::string_view name)
{
    return name == "標準ゴシック" || name == "System";
}

}  // namespace

// Faces not installed fall back to the Gothic families.
QFont ProgramFont(std::string_view name, double points, FontWeight weight)
{
    QFont font;
    if (isGothicName(name))
        font.setFamilies(gothicFamilies());
    else
        font.setFamilies(QStringList{ToQString(name)} + gothicFamilies());
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(weight == FontWeight::Bold);
    return font;
}

// What every window measures its dialogs by unless given a font.
QFont DefaultProgramFont()
{
    return ProgramFont("標準ゴシック", kDefaultPoints, FontWeight::Normal);
}

// As every form sets its buttons.
QFont ButtonFont()
{
    return ProgramFont("System", kButtonPoints, FontWeight::Bold);
}
