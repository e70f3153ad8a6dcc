/*
 * Checks the computed places and sizes, in twips, of the controls in three dialogs, and which
 * picture layouts fit on a screen. Tests start from the same worked font and screen metrics,
 * change what they are about, and call one geometry function. Most results are gathered as rows of
 * name, actual and expected value and compared together, so one run shows each value that is off.
 * Expected numbers come from the digit size, the byte lengths of the captions and the pixel sizes
 * of frame, caption and menu.
 */
#include "ui/dialog_geometry.h"

#include "gallery/layout_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    std::string name;
    int actual;
    int expected;
};

// Uses EXPECT and not ASSERT, so a wrong row does not hide the ones after it; the name tells which
// control and edge is meant.
void expectRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
}

void addRect(std::vector<Row>& rows, const std::string& name, const TwipsRect& rect, int left,
             int top, int width, int height)
{
    rows.push_back({name + ".left", rect.left, left});
    rows.push_back({name + ".top", rect.top, top});
    rows.push_back({name + ".width", rect.width, width});
    rows.push_back({name + ".height", rect.height, height});
}

// A horizontal line has one y for both ends, so three rows describe it.
void addLine(std::vector<Row>& rows, const std::string& name, const TwipsHLine& line, int x1,
             int x2, int y)
{
    rows.push_back({name + ".x1", line.x1, x1});
    rows.push_back({name + ".x2", line.x2, x2});
    rows.push_back({name + ".y", line.y, y});
}

// The system font of the worked examples on a 640 x 480 screen at 15 twips per pixel.
DialogMetrics workedMetrics()
{
    // In pixels a digit is 8 x 16, since 120 / 15 = 8 and 240 / 15 = 16. Caption, frame and menu
    // are given in pixels, and the screen in twips, 9600 x 7200. The expected numbers of the
    // worked examples depend on these values.
    DialogMetrics m;
    m.digitWidth = 120;
    m.digitHeight = 240;
    m.captionPixels = 20;
    m.frameXPixels = 4;
    m.frameYPixels = 4;
    m.menuPixels = 18;
    m.twipsPerPixelX = 15;
    m.twipsPerPixelY = 15;
    m.screenWidth = 640 * 15;
    m.screenHeight = 480 * 15;
    return m;
}

// "ファイルの種類(&T):" is 19 bytes in Shift-JIS.
constexpr DirectoryDialogCaptions kDirectoryCaptions{17, 25, 13, 19};

}  // namespace

TEST(DirectoryDialogGeometry, WorkedExample)
{
    const DirectoryDialogLayout g = DirectoryDialogGeometry(workedMetrics(), kDirectoryCaptions);
    std::vector<Row> rows;
    // The width is 72 digits and two frames, 8640 + 120 = 8760; the height is 17 lines, the
    // caption and two frames, 4080 + 300 + 120 = 4500. Half of the free width goes to the left,
    // 840 / 2 = 420, but only a third of the free height goes above, 2700 / 3 = 900.
    addRect(rows, "dialog", g.dialog, 420, 900, 8760, 4500);
    addRect(rows, "Command1", g.command1, 6660, 240, 1500, 408);
    addRect(rows, "Command2", g.command2, 6660, 720, 1500, 408);
    addRect(rows, "File1", g.file1, 390, 960, 2700, 1920);
    addRect(rows, "Dir1", g.dir1, 3495, 960, 2700, 1920);
    rows.push_back({"Drive1.left", g.drive1.left, 3495});
    rows.push_back({"Drive1.top", g.drive1.top, 3480});
    rows.push_back({"Drive1.width", g.drive1.width, 2700});
    // A label is as wide as its caption's bytes times the digit width: 17, 25, 13 and 19 bytes
    // give 2040, 3000, 1560 and 2280.
    addRect(rows, "Label1", g.label1, 3495, 240, 2040, 240);
    addRect(rows, "Label2", g.label2, 3495, 600, 3000, 240);
    addRect(rows, "Label3", g.label3, 3495, 3120, 1560, 240);
    addRect(rows, "Label4", g.label4, 390, 240, 2280, 240);
    rows.push_back({"Combo1.left", g.combo1.left, 390});
    rows.push_back({"Combo1.top", g.combo1.top, 600});
    rows.push_back({"Combo1.width", g.combo1.width, 2700});
    // The room is the distance from the top of the combo box to the top of File1, 960 - 600 = 360.
    rows.push_back({"Combo1 room above File1", g.combo1Room, 360});
    expectRows(rows);
}

// Odd digit sizes give halves: they go to the even neighbour, and a factor such as 1.95 is
// applied exactly rather than through a binary fraction.
TEST(DirectoryDialogGeometry, HalvesRoundToEven)
{
    DialogMetrics m = workedMetrics();
    // With odd sizes, factors ending in a half give true halves: 12.5 x 121 = 1512.5 goes down to
    // 1512, while the dialog's left edge, (9615 - 8832) / 2 = 391.5, goes up to 392. Having both
    // directions tells rounding to even apart from rounding halves up or down. Other fractions go
    // to the nearest twip, as 876.67 to 877.
    m.digitWidth = 121;
    m.digitHeight = 245;
    m.screenWidth = 641 * 15;
    m.screenHeight = 481 * 15;
    const DirectoryDialogLayout g = DirectoryDialogGeometry(m, kDirectoryCaptions);
    expectRows({
        {"dialog.width", g.dialog.width, 72 * 121 + 120},
        {"dialog.height", g.dialog.height, 17 * 245 + 300 + 120},
        {"dialog.left (391.5)", g.dialog.left, 392},
        {"dialog.top (876.67)", g.dialog.top, 877},
        {"Command1.width (1512.5)", g.command1.width, 1512},
        {"Command1.height (416.5)", g.command1.height, 416},
        {"Command1.left (6715.2)", g.command1.left, 6715},
        {"File1.width (2722.5)", g.file1.width, 2722},
        {"File1.left (393.8)", g.file1.left, 394},
        {"Dir1.left (3524.1)", g.dir1.left, 3524},
        {"Drive1.top (3552.5)", g.drive1.top, 3552},
        {"Label2.top (612.5)", g.label2.top, 612},
        {"Label4.left (File1's)", g.label4.left, 394},
        {"Label4.top", g.label4.top, 245},
        {"Label4.width", g.label4.width, 19 * 121},
        {"Combo1.left (File1's)", g.combo1.left, 394},
        {"Combo1.top (612.5)", g.combo1.top, 612},
        {"Combo1.width (File1's)", g.combo1.width, 2722},
    });
}

// A screen smaller than the dialog puts it above and left of the screen's corner.
TEST(DirectoryDialogGeometry, ScreenSmallerThanDialog)
{
    DialogMetrics m = workedMetrics();
    // The free space becomes negative and is shared out as before: (8000 - 8760) / 2 = -380 and
    // (4000 - 4500) / 3 = -166.67. The latter rounds to -167, where cutting off the fraction would
    // give -166.
    m.screenWidth = 8000;
    m.screenHeight = 4000;
    const DirectoryDialogLayout g = DirectoryDialogGeometry(m, kDirectoryCaptions);
    expectRows({
        {"dialog.left", g.dialog.left, -380},
        {"dialog.top (-166.67)", g.dialog.top, -167},
    });
}

TEST(AboutBoxGeometry, WorkedExample)
{
    // Byte lengths of the captions of Label1 to Label6, in that order. Label5 is laid out 4 bytes
    // narrower than its caption: (34 - 4) x 120 = 3600.
    const AboutBoxCaptions captions{13, 13, 34, 34, 34, 20};
    const AboutBoxLayout g = AboutBoxGeometry(workedMetrics(), captions);
    std::vector<Row> rows;
    // Here the size is 40 digits and two frames by 13 lines, caption and two frames: 4800 + 120 =
    // 4920 and 3120 + 420 = 3540.
    addRect(rows, "dialog", g.dialog, 2340, 1220, 4920, 3540);
    addRect(rows, "Image1", g.image1, 600, 240, 720, 720);
    addRect(rows, "Label1", g.label1, 1680, 240, 1560, 240);
    addRect(rows, "Label2", g.label2, 1680, 480, 1560, 240);
    addLine(rows, "Line1", g.line1, 360, 4440, 840);
    addRect(rows, "Label3", g.label3, 420, 960, 4080, 240);
    addRect(rows, "Label4", g.label4, 420, 1200, 4080, 240);
    addLine(rows, "Line2", g.line2, 360, 4440, 1560);
    addRect(rows, "Label5", g.label5, 660, 1680, 3600, 240);
    addRect(rows, "Label6", g.label6, 1260, 1920, 2400, 240);
    addRect(rows, "Command1", g.command1, 1710, 2400, 1500, 408);
    expectRows(rows);
}

// The rules keep their length and place whatever the texts are; every text line is centred
// on the dialog's outer width.
TEST(AboutBoxGeometry, RulesIgnoreTheTexts)
{
    // One very short and two very long texts. At 42 bytes Label6 is 5040 twips wide, more than the
    // dialog's 4920, so centring gives a negative left edge, which is kept and not raised to 0.
    const AboutBoxLayout g = AboutBoxGeometry(workedMetrics(), {1, 40, 2, 3, 10, 42});
    expectRows({
        {"Line1.x1", g.line1.x1, 360},
        {"Line1.x2", g.line1.x2, 4440},
        {"Line2.x1", g.line2.x1, 360},
        {"Line2.x2", g.line2.x2, 4440},
        {"Label1.left (1 byte)", g.label1.left, (4920 - 120) / 2},
        {"Label2.left (40 bytes)", g.label2.left, 60},
        {"Label5.width (10 bytes less 4)", g.label5.width, 720},
        {"Label5.left", g.label5.left, (4920 - 720) / 2},
        {"Label6.left (42 bytes, wider than the dialog)", g.label6.left, -60},
    });
}

// The title and version lines stand a line of their font apart, the version above the upper
// rule; a font too tall for that moves both up, never above the top edge.
TEST(AboutBoxGeometry, TitleAndVersionStandALineOfTheirFontApart)
{
    struct Case {
        const char* name;
        int titleLineHeight;
        int label1Top;
        int label2Top;
    };
    // The version's line must end at the rule, 840. At 300 it just does, 540 + 300 = 840. At 330
    // the version goes up to 840 - 330 = 510 and the title to 510 - 330 = 180. At 500 the title
    // would land at -160, so it stays at 0 and the version keeps its distance below it, at 500. A
    // height of 0 counts as the digit height, 240.
    const Case cases[] = {
        {"no title height: one digit height", 0, 240, 480},
        {"as high as a digit", 240, 240, 480},
        {"taller, still above the rule", 300, 240, 540},
        {"so tall that both move up", 330, 180, 510},
        {"taller than the room: the title at the top edge", 500, 0, 500},
    };
    for (const Case& c : cases) {
        AboutBoxCaptions captions{13, 13, 34, 34, 34, 20};
        // Set apart from the six byte lengths. Only the two labels may react to it; the rule's y
        // and the dialog's height are checked to stay the same.
        captions.titleLineHeight = c.titleLineHeight;
        const AboutBoxLayout g = AboutBoxGeometry(workedMetrics(), captions);
        expectRows({
            {std::string(c.name) + ": Label1.top", g.label1.top, c.label1Top},
            {std::string(c.name) + ": Label2.top", g.label2.top, c.label2Top},
            {std::string(c.name) + ": Line1.y", g.line1.y, 840},
            {std::string(c.name) + ": dialog height", g.dialog.height, 3540},
        });
    }
}

// The worked example's controls stand where they always stood; the dialog is four digit heights
// taller, for the shape option and the placement below the last check box.
TEST(SettingsDialogGeometry, WorkedExample)
{
    SettingsDialogCaptions captions;
    // Byte lengths again. The frame, the option buttons and the check boxes get two digits more
    // than their text, so 15 bytes make the frame 17 x 120 = 2040 wide; the labels get no
    // addition.
    captions.frame1Bytes = 15;
    captions.envOptBytes = {2, 2, 2, 3, 3};
    captions.label1Bytes = 17;
    captions.label2Bytes = 3;
    captions.envChkBytes = {23, 12, 24, 25};
    captions.label3Bytes = 15;
    const SettingsDialogLayout g = SettingsDialogGeometry(workedMetrics(), captions);

    std::vector<Row> rows;
    // The height is 20.5 lines, the caption and two frames: 4920 + 300 + 120 = 5340. A third of
    // the remaining 1860 goes above, 620.
    addRect(rows, "dialog", g.dialog, 2340, 620, 4920, 5340);
    addRect(rows, "Command1", g.command1, 2820, 240, 1500, 408);
    addRect(rows, "Command2", g.command2, 2820, 720, 1500, 408);
    // The left edge is counted back from the dialog's right side by 2.2 frame widths: 4920 - 2.2 x
    // 2040 = 432. Labels, check boxes, scroll bar and list share this column.
    addRect(rows, "Frame1", g.frame1, 432, 240, 2040, 1680);
    for (int i = 0; i < 5; ++i) {
        addRect(rows, "EnvOpt(" + std::to_string(i) + ")", g.envOpt[i], 636, 600 + 240 * i,
                120 * (captions.envOptBytes[i] + 2), 240);
    }
    addLine(rows, "Line5", g.line5, 360, 4440, 2040);
    addRect(rows, "Label1", g.label1, 432, 2160, 2040, 240);
    addRect(rows, "HScroll1", g.hScroll1, 432, 2400, 3240, 240);
    rows.push_back({"HScroll1.right", g.hScroll1.left + g.hScroll1.width, 3672});
    // Shape1 and Label2 are expected in exactly the same rectangle, so a change to one has to be
    // made to the other.
    addRect(rows, "Shape1", g.shape1, 3900, 2400, 360, 240);
    addRect(rows, "Label2", g.label2, 3900, 2400, 360, 240);
    // The rows follow the order on the dialog from top to bottom, which is not the order of the
    // indexes: 1 and 2 stand above Line6, 0 and 3 below it.
    addRect(rows, "EnvChk(1)", g.envChk[1], 432, 2760, 1680, 240);
    addRect(rows, "EnvChk(2)", g.envChk[2], 432, 3000, 3120, 240);
    addLine(rows, "Line6", g.line6, 360, 4440, 3360);
    addRect(rows, "EnvChk(0)", g.envChk[0], 432, 3480, 3000, 240);
    addRect(rows, "EnvChk(3)", g.envChk[3], 432, 3720, 3240, 240);
    addRect(rows, "Label3", g.label3, 432, 4080, 1800, 240);
    rows.push_back({"Combo1.left", g.combo1.left, 432});
    rows.push_back({"Combo1.top", g.combo1.top, 4320});
    rows.push_back({"Combo1.width", g.combo1.width, 3240});
    // One and a half lines, 1.5 x 240. With the list's top at 4320 and one line of margin this
    // ends at 4920, exactly the client height, so a lower list needs a taller dialog.
    rows.push_back({"Combo1 room", g.combo1Room, 360});
    expectRows(rows);
}

// Whatever the font, the shape option stands under the last check box, the placement's label
// under it and its list under the label, in the column of the scroll bar and as wide; the list
// has a line and a half of room and a line of margin under it, inside the client area.
TEST(SettingsDialogGeometry, TheShapeOptionAndThePlacementFollowTheLastCheckBox)
{
    struct Case {
        const char* name;
        int W;
        int H;
        int framePixels;
        int captionPixels;
    };
    // Sizes are in twips, frame and caption in pixels. The odd digit heights 255, 233 and 465 make
    // half-line places fall between two twips.
    const Case cases[] = {
        {"worked example", 120, 240, 4, 20},
        {"the program's Gothic face at 96 dpi", 105, 255, 4, 20},
        {"an odd digit height", 97, 233, 3, 18},
        {"a large font", 210, 465, 8, 40},
    };
    SettingsDialogCaptions captions;
    captions.frame1Bytes = 15;
    captions.envChkBytes = {23, 12, 24, 25};
    captions.label3Bytes = 15;
    for (const Case& c : cases) {
        DialogMetrics m = workedMetrics();
        m.digitWidth = c.W;
        m.digitHeight = c.H;
        m.frameXPixels = m.frameYPixels = c.framePixels;
        m.captionPixels = c.captionPixels;
        const SettingsDialogLayout g = SettingsDialogGeometry(m, captions);
        // The controls are placed inside the frame and below the caption, so these are taken off
        // the outer size first. For the worked example that leaves 4920 - 120 = 4800 by 5340 - 300
        // - 120 = 4920.
        const int clientWidth = g.dialog.width - 2 * m.frameWidth();
        const int clientHeight = g.dialog.height - m.captionHeight() - 2 * m.frameHeight();
        const TwipsRect& last = g.envChk[0];
        const TwipsRect& shape = g.envChk[3];
        const auto bottom = [](const TwipsRect& rect) { return rect.top + rect.height; };
        struct Order {
            const char* what;
            int before;
            int after;
        };
        // In each entry the first position must not lie beyond the second, give or take a twip.
        // The entry for the list's room adds one more twip, because the room is rounded while 3 *
        // c.H / 2 drops its half: 3 x 233 / 2 gives 349, not 349.5.
        const Order orders[] = {
            {"shape option under the last check box", bottom(last), shape.top},
            {"label under the shape option", bottom(shape), g.label3.top},
            {"list under the label", bottom(g.label3), g.combo1.top},
            {"a line and a half of room for the list", g.combo1.top + 3 * c.H / 2,
             g.combo1.top + g.combo1Room + 1},
            {"a line of margin under the list", g.combo1.top + g.combo1Room + c.H, clientHeight},
            {"shape option inside the dialog", shape.left + shape.width, clientWidth},
            {"list inside the dialog", g.combo1.left + g.combo1.width, clientWidth},
        };
        // Half-line places round halves to even, so neighbours may share a twip.
        for (const Order& order : orders)
            EXPECT_LE(order.before, order.after + 1) << c.name << ": " << order.what;
        // Columns and widths must agree exactly, without the twip allowed above, since they are
        // meant to be the same value.
        expectRows({
            {std::string(c.name) + ": shape option in the column", shape.left, last.left},
            {std::string(c.name) + ": label in the column", g.label3.left, last.left},
            {std::string(c.name) + ": list in the scroll bar's column", g.combo1.left,
             g.hScroll1.left},
            {std::string(c.name) + ": list as wide as the scroll bar", g.combo1.width,
             g.hScroll1.width},
        });
    }
}

// The frame's width decides the left column: a longer frame caption moves everything left.
TEST(SettingsDialogGeometry, ColumnFollowsTheFrameWidth)
{
    SettingsDialogCaptions captions;
    captions.frame1Bytes = 18;
    const SettingsDialogLayout g = SettingsDialogGeometry(workedMetrics(), captions);
    // 18 bytes and the two extra digits. The places follow from it as multiples of 2400 taken off
    // the dialog's 4920: 2.2 times is 5280 for the frame and the scroll bar, 2.1 times is 5040 for
    // the options, and half is 1200 for the shape and its label. The frame then starts at -360,
    // left of the dialog's edge.
    const int frameWidth = 120 * 20;
    expectRows({
        {"Frame1.width", g.frame1.width, frameWidth},
        {"Frame1.left", g.frame1.left, 4920 - 5280},
        {"EnvOpt(0).left", g.envOpt[0].left, 4920 - 5040},
        {"HScroll1.left", g.hScroll1.left, 4920 - 5280},
        {"Shape1.left", g.shape1.left, 4920 - 1200},
        {"Label2.left", g.label2.left, 4920 - 1200},
    });
}

TEST(LayoutsThatFit, CommonScreens)
{
    // The arrays have six places but only five layouts are filled in and judged; the sixth stays
    // 0.
    std::array<int16_t, 6> widths{};
    std::array<int16_t, 6> heights{};
    for (int i = 0; i < 5; ++i) {
        widths[i] = LayoutWindowWidth(Layouts[i]);
        heights[i] = LayoutWindowBaseHeight(Layouts[i]);
    }
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        std::array<bool, 5> expected;
    };
    // The limits are inclusive and exact to the twip. The added 570 is the caption and the menu,
    // (20 + 18) x 15. At 800x600 the last layout fails on width, 12000 against 12558. One twip
    // less height loses the last two layouts together, so both need 7668, while one twip less
    // width loses only the last.
    const Case cases[] = {
        {"640x480 pixels", 640 * 15, 480 * 15, {true, true, true, false, false}},
        {"800x600 pixels", 800 * 15, 600 * 15, {true, true, true, true, false}},
        {"1024x768 pixels", 1024 * 15, 768 * 15, {true, true, true, true, true}},
        {"exactly the 24-image window", 12558, 7098 + 570, {true, true, true, true, true}},
        {"one twip too narrow", 12557, 7098 + 570, {true, true, true, true, false}},
        {"one twip too low", 12558, 7098 + 569, {true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        DialogMetrics m = workedMetrics();
        m.screenWidth = c.screenWidth;
        m.screenHeight = c.screenHeight;
        const std::array<bool, 5> fits = LayoutsThatFit(m, widths, heights);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fits[i], c.expected[i]) << c.name << ", layout " << i;
    }
}
