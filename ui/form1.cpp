/*
 * Builds the main window in two passes: first the properties and starting places of its buttons,
 * scroll bar and thumbnail slots, then the link from each notification to a member function. A
 * slot is one index shared by an image, a label and an option button, and the click and
 * context-menu handlers pass that index on. The handlers' bodies are defined with the commands
 * they carry out, so a click leaves this code at once.
 */
#include "ui/form1.h"

#include "gallery/layout_table.h"
#include "platform/forms/color.h"
#include "platform/texts.h"

namespace {

constexpr const char* kSlotFont = "標準ゴシック";
constexpr double kSlotFontPoints = 9;
constexpr const char* kButtonFont = "System";
constexpr double kButtonFontPoints = 13.2;

// Five option buttons were drawn a little off the common size; the layouts keep their sizes.
void optionDesignSize(int k, int& width, int& height)
{
    width = 1515;
    height = 210;
    if (k == 0 || k == 1) {
        width = 1512;
        height = 216;
    } else if (k == 2 || k == 13 || k == 22) {
        // Only the height differs here, so slot 2 gets 1515 by 195, while slot 0 gets 1512 by 216.
        height = 195;
    }
}

void setUpButton(CommandButton& button, const std::string& caption, int left, int top, int tabIndex)
{
    button.setCaption(caption);
    button.move(left, top, 1455, 375);
    button.setFont(kButtonFont, kButtonFontPoints, FontWeight::Bold);
    button.setTabIndex(tabIndex);
}

}  // namespace

// The constructor does not set this pointer, so building a Form1 alone leaves it null.
Form1* form1 = nullptr;

// A menu item takes its parent menu by reference, so each parent must be declared before its items
// in the class: members are built in declaration order, whatever the order written here.
Form1::Form1()
    : Command1(*this), Command3(*this), Command2(*this), HScroll1(*this), Img(*this), Lbl(*this),
      Opt(*this), MenuKey(*this, Tr("Form1", "操作(&K)")),
      MenuKeyRef(MenuKey, Tr("Form1", "参照(&B)...")),
      MenuKeySld(MenuKey, Tr("Form1", "ｽﾗｲﾄﾞｼｮｰ(&S)")), MenuKeySep001(MenuKey, "-"),
      MenuKeyExit(MenuKey, Tr("Form1", "終了(&X)")), MenuOpt(*this, Tr("Form1", "ｵﾌﾟｼｮﾝ(&O)")),
      MenuOptEnv(MenuOpt, Tr("Form1", "環境設定(&E)...")), MenuHelp(*this, Tr("Form1", "ﾍﾙﾌﾟ(&H)")),
      MenuHelpVer(MenuHelp, Tr("Form1", "ﾊﾞｰｼﾞｮﾝ情報(&A)...")), MenuPop(*this)
{
    createControls();
    wireEvents();
}

// The window and its controls as they are created, before a layout places them.
void Form1::createControls()
{
    setCaption(Tr("Form1", "ＭＵＲＡＬＯ"));
    setBorderStyle(BorderStyle::FixedDouble);
    setMaxButton(false);
    setMinButton(true);
    move(1296, 2136, 12552, 7092);

    // The buttons keep their size in every language: a translation is worded to fit.
    setUpButton(Command1, Tr("Form1", "参照"), 10980, 120, 0);
    // Tab order runs Command1 at 0, Command2 at 1, the 24 option buttons from 2 to 25, the scroll
    // bar at 26, this button at 27 and the labels from 28; another slot count would make these
    // numbers collide or leave a gap.
    setUpButton(Command3, Tr("Form1", "ｽﾗｲﾄﾞｼｮｰ"), 10980, 600, 27);
    setUpButton(Command2, Tr("Form1", "終了"), 10980, 1080, 1);
    HScroll1.move(120, 6660, 10755, 270);
    HScroll1.setTabIndex(26);

    for (int k = 0; k < SlotCount; ++k) {
        // Slots fill row by row: the quotient is the row and the remainder the column.
        const SlotPlace place = SlotPlacement(k / kWidestLayoutColumns, k % kWidestLayoutColumns);

        Lbl[k].move(place.left, place.labelTop, 1515, 195);
        Lbl[k].setBackColor(kWhite);
        Lbl[k].setFont(kSlotFont, kSlotFontPoints);
        Lbl[k].setAlignment(Alignment::Right);
        Lbl[k].setTabIndex(28 + k);

        Img[k].move(place.left, place.imageTop, 1515, 975);
        Img[k].setStretch(true);
        Img[k].setVisible(false);
        Img[k].setNamedBy({&Opt[k], &Lbl[k]});

        int width = 0, height = 0;
        optionDesignSize(k, width, height);
        Opt[k].move(place.left, place.optionTop, width, height);
        Opt[k].setBackColor(kWhite);
        Opt[k].setFont(kSlotFont, kSlotFontPoints);
        Opt[k].setCaptionKind(CaptionKind::FileName);
        Opt[k].setEnabled(false);
        Opt[k].setVisible(false);
        Opt[k].setTabIndex(2 + k);
    }
    Command1.setFocus();
}

// Every notification of the window and its controls, in one place.
void Form1::wireEvents()
{
    // The handlers capture this, so the window must stay at its address for as long as they can be
    // called.
    Load = [this] { Form_Load(); };
    Paint = [this] { Form_Paint(); };
    // Taken by reference, so that what Form_Unload writes to it reaches the caller.
    Unload = [this](int16_t& cancel) { Form_Unload(cancel); };

    HScroll1.Change = [this] { HScroll1_Change(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    for (int k = 0; k < SlotCount; ++k) {
        // k is captured by value: a reference would dangle once the loop ends.
        Img[k].Click = [this, k] { Img_Click(k); };
        Opt[k].Click = [this, k] { Opt_Click(k); };
        OnContextMenu(Img[k], [this, k](int X, int Y) { Img_ContextMenu(k, X, Y); });
        OnContextMenu(Opt[k], [this, k](int X, int Y) { Opt_ContextMenu(k, X, Y); });
    }
    // This index comes from the menu, not from a slot; the slot is kept in popupSlot_.
    MenuPop.Click = [this](int index) { MenuPop_Click(index); };

    MenuKeyRef.Click = [this] { MenuKeyRef_Click(); };
    MenuKeySld.Click = [this] { MenuKeySld_Click(); };
    MenuKeyExit.Click = [this] { MenuKeyExit_Click(); };
    MenuOptEnv.Click = [this] { MenuOptEnv_Click(); };
    MenuHelpVer.Click = [this] { MenuHelpVer_Click(); };
}
