#include "ui/form2.h"

#include "core/state.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "platform/texts.h"
#include "ui/dialog_metrics.h"
#include "ui/line_breaking.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kTitleFont = "System";
constexpr double kTitleFontPoints = 13.2;

// What the program does, in two lines of at most 34 bytes each.
//: Broken into two lines of at most 34 letters, at a blank where there is one.
constexpr const char* kDescription =
    TrNoop("Form2", "このプログラムは壁紙ファイルをイメージから選択することができます");
constexpr int kDescriptionLineBytes = 34;

// The first credit line is padded with two ideographic spaces, which its width leaves out.
//: Ends in four letters of blanks, which its width leaves out.
constexpr const char* kCreditLine = TrNoop("Form2", "制作　ＭＵＲＡＬＯ　開発チーム　　");
constexpr const char* kContactLine = "https://muralo.invalid/";

void setUpLabel(Label& label, const std::string& caption)
{
    label.setCaption(caption);
    label.setBackColor(PanelColor);
    label.setAutoSize(true);
}

// Whether a character of the line is full-width: two bytes in Shift-JIS.
bool hasFullWidth(std::string_view line)
{
    const auto characters =
        std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return ShiftJisLength(line) > characters;
}

// A line of the description padded to the full 34 bytes, so that both lines are as wide and
// start at the same left edge: with ideographic spaces (a blank for an odd byte) in a line of
// full-width characters, with blanks in one of the Latin alphabet alone (a translation's).
std::string paddedLine(std::string line)
{
    int bytes = ShiftJisLength(line);
    if (hasFullWidth(line)) {
        for (; bytes + 2 <= kDescriptionLineBytes; bytes += 2)
            line += "　";
    }
    for (; bytes < kDescriptionLineBytes; ++bytes)
        line += ' ';
    return line;
}

// Drawn on the dialog's own grey without a background of their own.
void setUpTitle(Label& label, const std::string& caption)
{
    label.setCaption(caption);
    label.setFont(kTitleFont, kTitleFontPoints, FontWeight::Bold);
    label.setAutoSize(true);
}

}  // namespace

// The box is created with its controls in their order of creation and its notifications wired.
Form2::Form2()
    : Command1(*this), Line2(*this), Line1(*this), Label6(*this), Label5(*this), Label4(*this),
      Label3(*this), Label2(*this), Label1(*this), Image1(*this)
{
    createControls();
    wireEvents();
}

// The window and its controls as they are created; the load step places them. OK is the only
// control that takes the focus, and there is no cancel button: Esc does nothing.
void Form2::createControls()
{
    setCaption(Tr("Form2", "ＭＵＲＡＬＯについて"));
    setBorderStyle(BorderStyle::FixedDouble);
    setMinButton(false);
    setMaxButton(false);
    setBackColor(PanelColor);

    Command1.setCaption(Tr("Form2", "OK"));
    Command1.setFont(kTitleFont, kTitleFontPoints, FontWeight::Bold);
    Command1.setTabIndex(6);
    setUpLabel(Label6, kContactLine);
    setUpLabel(Label5, Tr("Form2", kCreditLine));
    setUpLabel(Label4, "");
    setUpLabel(Label3, "");
    setUpTitle(Label2, FillIn(Tr("Form2", "Version %1 "), {MURALO_VERSION}));
    setUpTitle(Label1, Tr("Form2", "ＭＵＲＡＬＯ "));
    Image1.setStretch(false);
    Image1.setPicture(ProgramIcon());
    Image1.setNamedBy({&Label1});
    Command1.setFocus();
}

// Every notification of the box, in one place.
void Form2::wireEvents()
{
    Load = [this] { Form_Load(); };
    Command1.Click = [this] { Command1_Click(); };
}

// The description is broken where it reaches 34 digit widths of the dialog's font or 34 bytes,
// by the Japanese rules: a line never starts with "ー", a small kana or a closing mark, nor ends
// with an opening bracket; a word of a language written with blanks is never broken. What does
// not fit the first line goes on the second.
void Form2::breakDescription()
{
    const int digit = textWidth("9");
    const auto measure = [this, digit](std::string_view text) {
        return std::max(textWidth(text), digit * ShiftJisLength(text));
    };
    std::vector<std::string> lines =
        BreakLines(Tr("Form2", kDescription), kDescriptionLineBytes * digit, measure);
    std::string rest;
    for (std::size_t i = 1; i < lines.size(); ++i)
        rest += lines[i];
    Label3.setCaption(paddedLine(lines.empty() ? std::string() : lines.front()));
    Label4.setCaption(paddedLine(rest));
}

// Every line is as wide as its text's bytes and centred; the title and version, in the larger
// font, are centred as if they were so wide, keep the width they are drawn in and stand a line
// of their font apart.
void Form2::Form_Load()
{
    breakDescription();
    AboutBoxCaptions captions{ShiftJisLength(Label1.caption()), ShiftJisLength(Label2.caption()),
                              ShiftJisLength(Label3.caption()), ShiftJisLength(Label4.caption()),
                              ShiftJisLength(Label5.caption()), ShiftJisLength(Label6.caption())};
    captions.titleLineHeight = Label1.height();
    const AboutBoxLayout g = AboutBoxGeometry(MeasureDialog(*this), captions);
    Place(*this, g.dialog);
    Place(Image1, g.image1);
    PlaceLabel(Label1, g.label1, LabelWidth::AtLeastDrawn);
    PlaceLabel(Label2, g.label2, LabelWidth::AtLeastDrawn);
    Place(Line1, g.line1);
    PlaceLabel(Label3, g.label3);
    PlaceLabel(Label4, g.label4);
    Place(Line2, g.line2);
    PlaceLabel(Label5, g.label5);
    PlaceLabel(Label6, g.label6);
    Place(Command1, g.command1);
    Screen::setMousePointer(MousePointer::Default);
}

// OK closes the box.
void Form2::Command1_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    close();
    Screen::setMousePointer(MousePointer::Default);
}
