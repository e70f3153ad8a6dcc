#include "ui/form4.h"

#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "platform/texts.h"
#include "settings/wallpaper.h"
#include "settings/wallpaper_placement.h"
#include "ui/dialog_metrics.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr const char* kButtonFont = "System";
constexpr double kButtonFontPoints = 13.2;
constexpr const char* kLayoutCaptions[LayoutCount] = {"3 ", "6 ", "9 ", "12 ", "24 "};
constexpr const char* kFlagCaptions[EnvFlagCount] = {
    TrNoop("Form4", "次回ｼｽﾃﾑ起動時にも表示 "), TrNoop("Form4", "ﾗﾝﾀﾞﾑに表示 "),
    TrNoop("Form4", "ｽﾗｲﾄﾞｼｮｰをﾘﾋﾟｰﾄして表示 "), TrNoop("Form4", "画像の縦横比を保って表示 ")};
constexpr int kFlagTabIndex[EnvFlagCount] = {10, 8, 9, 14};

// The placements in the order the list offers them.
struct PlacementEntry {
    const char* caption;
    Placement placement;
};
constexpr PlacementEntry kPlacementEntries[] = {
    {TrNoop("Form4", "ページ幅に合わせる"), Placement::Fill},
    {TrNoop("Form4", "ページ縦幅に合わせる"), Placement::Fit},
    {TrNoop("Form4", "拡大して表示"), Placement::Stretch},
    {TrNoop("Form4", "並べて表示"), Placement::Tile},
    {TrNoop("Form4", "中央に表示"), Placement::Centre},
    {TrNoop("Form4", "スパン"), Placement::Span},
};
constexpr int kPlacementCount = int(std::size(kPlacementEntries));

int entryOf(Placement placement)
{
    for (int i = 0; i < kPlacementCount; ++i)
        if (kPlacementEntries[i].placement == placement)
            return i;
    return -1;
}

void setUpButton(CommandButton& button, const std::string& caption, int tabIndex)
{
    button.setCaption(caption);
    button.setFont(kButtonFont, kButtonFontPoints, FontWeight::Bold);
    button.setTabIndex(tabIndex);
}

}  // namespace

// The dialog is created with its controls, the frame first, and its notifications wired.
Form4::Form4()
    : Frame1(*this), Command1(*this), Command2(*this), EnvOpt(*this), HScroll1(*this),
      EnvChk(*this), Label1(*this), Label2(*this), Shape1(*this), Line5(*this), Line6(*this),
      Label3(*this), Combo1(*this)
{
    createControls();
    wireEvents();
}

// The window and its controls as they are created; the load step places them.
void Form4::createControls()
{
    setCaption(Tr("Form4", "環境設定"));
    setBorderStyle(BorderStyle::FixedDouble);
    setMinButton(false);
    setMaxButton(false);
    setBackColor(PanelColor);

    setUpButton(Command1, Tr("Form4", "OK"), 0);
    setUpButton(Command2, Tr("Form4", "ｷｬﾝｾﾙ"), 1);
    Command2.setCancel(true);
    for (int i = 0; i < LayoutCount; ++i) {
        EnvOpt[i].setCaption(kLayoutCaptions[i]);
        EnvOpt[i].setBackColor(PanelColor);
        EnvOpt[i].setTabIndex(2 + i);
    }
    HScroll1.setTabIndex(7);
    HScroll1.setNamedBy({&Label1});
    for (int i = 0; i < EnvFlagCount; ++i) {
        EnvChk[i].setCaption(Tr("Form4", kFlagCaptions[i]));
        EnvChk[i].setBackColor(PanelColor);
        EnvChk[i].setTabIndex(kFlagTabIndex[i]);
    }
    Frame1.setCaption(Tr("Form4", "表示するｲﾒｰｼﾞ数"));
    Frame1.setBackColor(PanelColor);
    Frame1.setTabIndex(11);
    Label1.setCaption(Tr("Form4", "ｽﾗｲﾄﾞｼｮｰ表示間隔 "));
    Label1.setBackColor(PanelColor);
    Label1.setAutoSize(true);
    Label1.setTabIndex(12);
    Label2.setCaption("   ");
    Label2.setBackColor(PanelColor);
    Label2.setAlignment(Alignment::Center);
    Label2.setAutoSize(true);
    Label2.setTabIndex(13);
    // The placement's label and list come last; its access key moves the focus to the list.
    Label3.setCaption(Tr("Form4", "壁紙の配置(&P):"));
    Label3.setBackColor(PanelColor);
    Label3.setTabIndex(15);
    for (const PlacementEntry& entry : kPlacementEntries)
        Combo1.addItem(Tr("Form4", entry.caption));
    Combo1.setTabIndex(16);
    Command1.setFocus();
}

// Every notification of the dialog and its controls, in one place.
void Form4::wireEvents()
{
    Load = [this] { Form_Load(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    HScroll1.Change = [this] { HScroll1_Change(); };
}

// Sizes the dialog from its font and the system metrics, in the order the controls were
// always set.
void Form4::layOut()
{
    SettingsDialogCaptions captions;
    captions.frame1Bytes = ShiftJisLength(Frame1.caption());
    for (int i = 0; i < LayoutCount; ++i)
        captions.envOptBytes[i] = ShiftJisLength(EnvOpt[i].caption());
    captions.label1Bytes = ShiftJisLength(Label1.caption());
    captions.label2Bytes = ShiftJisLength(Label2.caption());
    for (int i = 0; i < EnvFlagCount; ++i)
        captions.envChkBytes[i] = ShiftJisLength(EnvChk[i].caption());
    captions.label3Bytes = ShiftJisLength(Label3.caption());

    const SettingsDialogLayout g = SettingsDialogGeometry(MeasureDialog(*this), captions);
    Place(*this, g.dialog);
    Place(Command1, g.command1);
    Place(Command2, g.command2);
    Place(Frame1, g.frame1);
    for (int i = 0; i < LayoutCount; ++i)
        Place(EnvOpt[i], g.envOpt[i]);
    Place(Line5, g.line5);
    PlaceLabel(Label1, g.label1);
    Place(HScroll1, g.hScroll1);
    Place(Shape1, g.shape1);
    PlaceLabel(Label2, g.label2);
    Place(EnvChk[1], g.envChk[1]);
    Place(EnvChk[2], g.envChk[2]);
    Place(Line6, g.line6);
    Place(EnvChk[0], g.envChk[0]);
    Place(EnvChk[3], g.envChk[3]);
    PlaceLabel(Label3, g.label3);
    Place(Combo1, g.combo1);
    // A font whose line box is tall for its digits would make the list reach the bottom edge.
    if (Combo1.height() > g.combo1Room)
        Combo1.setHeight(g.combo1Room);
}

// A grid whose window would not fit the screen cannot be chosen; it still shows its state.
void Form4::enableFittingLayouts()
{
    const std::array<bool, 5> fits =
        LayoutsThatFit(MeasureDialog(*this), LayoutWidth, LayoutHeight);
    for (int i = 0; i < LayoutCount; ++i)
        EnvOpt[i].setEnabled(fits[i]);
}

// The settings as the controls can hold them: a hand-edited interval is brought into the scroll
// bar's range, a flag other than 0 or 1 shows unticked.
void Form4::showSettings()
{
    HScroll1.setMin(int16_t(SlideShowShortestTime));
    HScroll1.setMax(int16_t(SlideShowLongestTime));
    HScroll1.setSmallChange(1);
    HScroll1.setLargeChange(5);
    for (int i = 0; i < LayoutCount; ++i)
        EnvOpt[i].setValue(LayoutFlags[i] == True);
    for (int i = 0; i < EnvFlagCount; ++i)
        EnvChk[i].setValue(EnvFlags[i] == 1 ? 1 : 0);
    const int32_t interval =
        std::clamp<int32_t>(SlideShowTime, SlideShowShortestTime, SlideShowLongestTime);
    HScroll1.setValue(int16_t(interval));
    shownPlacement_ = ReadWallpaperPlacement();
    Combo1.setListIndex(entryOf(shownPlacement_));
}

// Lays the dialog out, offers the grids that fit and shows the settings in memory.
void Form4::Form_Load()
{
    layOut();
    enableFittingLayouts();
    showSettings();
    Screen::setMousePointer(MousePointer::Default);
}

// Stores the controls' states: option values as True/False, check boxes as 0/1; then the
// placement, once the dialog has closed, so that a message stands over the main window.
void Form4::Command1_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    for (int i = 0; i < LayoutCount; ++i)
        LayoutFlags[i] = EnvOpt[i].value() ? True : False;
    for (int i = 0; i < EnvFlagCount; ++i)
        EnvFlags[i] = EnvChk[i].value();
    SlideShowTime = HScroll1.value();
    close();
    storePlacement();
    Screen::setMousePointer(MousePointer::Default);
}

// A placement other than the one the dialog opened with goes to WIN.INI, and the picture on the
// desktop is applied again so that it takes the new placement at once.
void Form4::storePlacement()
{
    const int chosen = Combo1.listIndex();
    if (chosen < 0 || chosen >= kPlacementCount)
        return;
    const Placement placement = kPlacementEntries[chosen].placement;
    if (placement != shownPlacement_ && WriteWallpaperPlacement(placement))
        ReapplyWallpaper();
}

// Cancel, or Esc: no setting changes.
void Form4::Command2_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    close();
    Screen::setMousePointer(MousePointer::Default);
}

// The interval as plain digits, without the blank of the number-to-text conversion.
void Form4::HScroll1_Change()
{
    Label2.setCaption(std::to_string(HScroll1.value()));
}
