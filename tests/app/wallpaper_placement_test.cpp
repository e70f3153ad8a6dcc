// The wallpaper's placement in the settings dialog: what it shows of WIN.INI, what OK writes
// there (and nothing else), the picture on the desktop applied again, and the keyboard.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "gallery/layout.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/profile.h"
#include "ui/form1.h"
#include "ui/form4.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntries[] = {"ページ幅に合わせる", "ページ縦幅に合わせる", "拡大して表示",
                                    "並べて表示",         "中央に表示",           "スパン"};
constexpr int kFill = 0, kFit = 1, kStretch = 2, kTile = 3, kCentre = 4, kSpan = 5;

// A WIN.INI of the user's, with lines the program must keep as they are.
const std::string kUserWinIni = "; this machine's WIN.INI\r\n"
                                "[windows]\r\n"
                                "load=\r\n"
                                "[Desktop]\r\n"
                                "Wallpaper=C:\\PICS\\OLD.BMP\r\n"
                                "TileWallpaper=1\r\n"
                                "Pattern=(None)\r\n"
                                "[colors]\r\n"
                                "Background=0 128 128\r\n";

class WallpaperPlacementTest : public ProgramFixture {
protected:
    fs::path winIni() const { return windowsDirectory() / "WIN.INI"; }

    void writeWinIni(const std::string& content)
    {
        fs::create_directories(windowsDirectory());
        std::ofstream(winIni(), std::ios::binary) << content;
    }

    // The dialog loaded on the settings in memory, as the settings command opens it.
    void openDialog(Form4& dialog)
    {
        FillLayoutTables();
        LayoutFlags[0] = True;
        dialog.load();
    }

    // The program on a picture directory of three pictures, the second one chosen.
    void startWithAChoice()
    {
        writePictures(3, 40, 20);
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) + "\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
        form1->Opt[1].setValue(true);
        ASSERT_EQ(WallpaperApplied, 1);
        ASSERT_EQ(RecordedWallpapers().size(), 1u);
    }
};

}  // namespace

// The list offers the six placements in its order and opens on what WIN.INI holds, read as the
// desktop reads it: tiling whatever the style says, a style of no placement (as no key) centred.
TEST_F(WallpaperPlacementTest, TheListOpensOnWhatWinIniHolds)
{
    struct Case {
        const char* name;
        const char* desktop;  // lines of [Desktop]; nullptr for no WIN.INI at all
        int shown;
    };
    const Case cases[] = {
        {"no WIN.INI", nullptr, kCentre},
        {"neither key", "Wallpaper=C:\\A.BMP\n", kCentre},
        {"tiled without a style", "TileWallpaper=1\n", kTile},
        {"TileWallpaper=0", "TileWallpaper=0\n", kCentre},
        {"style 0, tiled", "WallpaperStyle=0\nTileWallpaper=1\n", kTile},
        {"style 0, not tiled", "WallpaperStyle=0\nTileWallpaper=0\n", kCentre},
        {"stretched", "WallpaperStyle=2\nTileWallpaper=0\n", kStretch},
        {"fitted", "WallpaperStyle=6\n", kFit},
        {"filled", "WallpaperStyle=10\nTileWallpaper=0\n", kFill},
        {"spanned", "WallpaperStyle=22\n", kSpan},
        {"a style with blanks around it", "WallpaperStyle =  10  \n", kFill},
        {"tiling wins over a style", "WallpaperStyle=6\nTileWallpaper=1\n", kTile},
        {"a style with a fraction", "WallpaperStyle=10.5\n", kFill},
        {"a style of no placement", "WallpaperStyle=3\n", kCentre},
        {"a style of no placement, tiled", "WallpaperStyle=3\nTileWallpaper=1\n", kTile},
        {"a style that is no number", "WallpaperStyle=fill\n", kCentre},
        {"tiling is any number but 0", "TileWallpaper=2\n", kTile},
        {"tiling that is no number", "TileWallpaper=yes\n", kCentre},
        {"tiling by less than 1", "TileWallpaper=0.5\nWallpaperStyle=2\n", kStretch},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove(winIni(), ignored);
        if (c.desktop != nullptr)
            writeWinIni(std::string("[Desktop]\n") + c.desktop);
        Form4 dialog;
        openDialog(dialog);
        ASSERT_EQ(dialog.Combo1.listCount(), 6) << c.name;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dialog.Combo1.list(i), kEntries[i]) << c.name << ", entry " << i;
        EXPECT_EQ(dialog.Combo1.text(), kEntries[c.shown]) << c.name;
        EXPECT_FALSE(static_cast<QComboBox*>(dialog.Combo1.widget())->isEditable()) << c.name;
        dialog.Command2.press();
        EXPECT_EQ(fs::exists(winIni()), c.desktop != nullptr) << c.name << ": nothing written";
    }
}

// OK writes both keys of the chosen placement into [Desktop], the style appended where it was
// missing and the tiling replaced in place; every other line, comment and line end stays.
TEST_F(WallpaperPlacementTest, OkWritesBothKeysAndKeepsEveryOtherLine)
{
    struct Case {
        const char* name;
        int chosen;
        const char* tile;
        const char* style;
    };
    const Case cases[] = {
        {"filled", kFill, "0", "10"},      {"fitted", kFit, "0", "6"},
        {"stretched", kStretch, "0", "2"}, {"centred", kCentre, "0", "0"},
        {"spanned", kSpan, "0", "22"},
    };
    for (const Case& c : cases) {
        writeWinIni(kUserWinIni);
        Form4 dialog;
        openDialog(dialog);
        ASSERT_EQ(dialog.Combo1.listIndex(), kTile) << c.name;
        dialog.Combo1.setListIndex(c.chosen);
        dialog.Command1.press();
        const std::string expected = std::string("; this machine's WIN.INI\r\n"
                                                 "[windows]\r\n"
                                                 "load=\r\n"
                                                 "[Desktop]\r\n"
                                                 "Wallpaper=C:\\PICS\\OLD.BMP\r\n"
                                                 "TileWallpaper=") +
            c.tile +
            "\r\n"
            "Pattern=(None)\r\n"
            "WallpaperStyle=" +
            c.style +
            "\r\n"
            "[colors]\r\n"
            "Background=0 128 128\r\n";
        EXPECT_EQ(readFile(winIni()), expected) << c.name;
        EXPECT_TRUE(RecordedMessageBoxes().empty()) << c.name;

        Form4 again;
        openDialog(again);
        EXPECT_EQ(again.Combo1.listIndex(), c.chosen) << c.name << ": the next opening shows it";
        again.Command2.press();
    }
}

// From a WIN.INI without the keys, tiling writes both; the dialog writes no other file.
TEST_F(WallpaperPlacementTest, TilingIsStyleZeroWithTileWallpaperOne)
{
    Form4 dialog;
    openDialog(dialog);
    dialog.Combo1.setListIndex(kTile);
    dialog.Command1.press();
    EXPECT_EQ(readFile(winIni()), "[Desktop]\nWallpaperStyle=0\nTileWallpaper=1\n");
    EXPECT_FALSE(fs::exists(windowsDirectory() / "MURALO.INI"));
}

// Cancel after choosing another placement, closing the dialog, and OK with the placement it
// opened with leave WIN.INI byte for byte and the desktop alone.
TEST_F(WallpaperPlacementTest, CancelAndTheSamePlacementChangeNothing)
{
    struct Case {
        const char* name;
        bool winIni;
        int chosen;
        enum { Ok, Cancel, Close } how;
    };
    const Case cases[] = {
        {"Cancel after choosing another", true, kFill, Case::Cancel},
        {"closing after choosing another", true, kSpan, Case::Close},
        {"OK with the placement it opened with", true, kTile, Case::Ok},
        {"OK with the placement of no WIN.INI", false, kCentre, Case::Ok},
    };
    startWithAChoice();
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove(winIni(), ignored);
        if (c.winIni)
            writeWinIni(kUserWinIni);
        const size_t applications = RecordedWallpapers().size();
        Form4 dialog;
        openDialog(dialog);
        dialog.Combo1.setListIndex(c.chosen);
        if (c.how == Case::Ok)
            dialog.Command1.press();
        else if (c.how == Case::Cancel)
            dialog.Command2.press();
        else
            dialog.close();
        if (c.winIni)
            EXPECT_EQ(readFile(winIni()), kUserWinIni) << c.name;
        else
            EXPECT_FALSE(fs::exists(winIni())) << c.name;
        EXPECT_EQ(RecordedWallpapers().size(), applications) << c.name;
    }
}

// A new placement is applied at once to the picture on the desktop: the last one the desktop
// accepted, also after a directory change emptied the choice. Without one, only WIN.INI changes.
TEST_F(WallpaperPlacementTest, ANewPlacementAppliesThePictureOnTheDesktopAgain)
{
    startWithAChoice();
    const std::string onDesktop = RecordedWallpapers().back().linuxPath;
    ASSERT_EQ(onDesktop, (pictureDirectory() / "P002.BMP").string());

    Form4 dialog;
    openDialog(dialog);
    dialog.Combo1.setListIndex(kFill);
    dialog.Command1.press();
    ASSERT_EQ(RecordedWallpapers().size(), 2u);
    EXPECT_EQ(RecordedWallpapers().back().linuxPath, onDesktop);
    EXPECT_EQ(WallpaperApplied, 1);
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);

    // A directory change forgets the choice; the picture stays on the desktop.
    SelectedNo = 0;
    SelectedPath.clear();
    Form4 afterTheChange;
    openDialog(afterTheChange);
    afterTheChange.Combo1.setListIndex(kFit);
    afterTheChange.Command1.press();
    ASSERT_EQ(RecordedWallpapers().size(), 3u);
    EXPECT_EQ(RecordedWallpapers().back().linuxPath, onDesktop);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(WallpaperPlacementTest, WithoutAPictureAppliedOnlyWinIniChanges)
{
    Form4 dialog;
    openDialog(dialog);
    dialog.Combo1.setListIndex(kStretch);
    dialog.Command1.press();
    EXPECT_TRUE(RecordedWallpapers().empty());
    EXPECT_EQ(WallpaperApplied, 0);
    EXPECT_EQ(readFile(winIni()), "[Desktop]\nWallpaperStyle=2\nTileWallpaper=0\n");
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// A WIN.INI that cannot be written gives its message, and nothing is applied; a desktop that
// refuses the picture again gives the wallpaper's message. The other settings are kept.
TEST_F(WallpaperPlacementTest, FailuresGiveTheirMessages)
{
    struct Case {
        const char* name;
        bool writeFails;
        bool desktopRefuses;
        const char* message;
        size_t applications;
        int16_t applied;
    };
    const Case cases[] = {
        {"WIN.INI not written", true, false, "WIN.INIを書き換えることが出来ません", 1, 1},
        {"the desktop refuses", false, true, "壁紙を表示することが出来ません", 1, 0},
    };
    for (const Case& c : cases) {
        startWithAChoice();
        RecordedMessageBoxes().clear();
        Form4 dialog;
        openDialog(dialog);
        dialog.EnvChk[EnvRandomOrder].setValue(1);
        dialog.Combo1.setListIndex(kSpan);
        SetProfileWriteFaultForTesting(c.writeFails);
        FailWallpaperForTesting(c.desktopRefuses);
        dialog.Command1.press();
        SetProfileWriteFaultForTesting(false);
        FailWallpaperForTesting(false);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << c.name;
        EXPECT_EQ(RecordedMessageBoxes()[0].prompt, c.message) << c.name;
        EXPECT_EQ(RecordedWallpapers().size(), c.applications) << c.name;
        EXPECT_EQ(WallpaperApplied, c.applied) << c.name;
        EXPECT_EQ(EnvFlags[EnvRandomOrder], 1) << c.name;
        EXPECT_EQ(Screen::mousePointer(), MousePointer::Default) << c.name;
        EXPECT_EQ(fs::exists(winIni()), !c.writeFails) << c.name;
        endProgram();
        ResetSharedState();
        ClearRecordedWallpapersForTesting();
        std::error_code ignored;
        fs::remove(winIni(), ignored);
    }
}

// Tab goes on from the record option to the shape option and then to the list, and from the
// list back to OK; the label's access key moves the focus to the list from anywhere.
TEST_F(WallpaperPlacementTest, ThePlacementComesLastInTabOrderAndItsLabelLeadsToIt)
{
    Form4 dialog;
    openDialog(dialog);
    dialog.show();
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
    dialog.EnvChk[EnvProfileChange].setFocus();
    press(Qt::Key_Tab);
    EXPECT_TRUE(dialog.EnvChk[EnvKeepAspect].hasFocus());
    press(Qt::Key_Tab);
    EXPECT_TRUE(dialog.Combo1.hasFocus());
    press(Qt::Key_Tab);
    EXPECT_TRUE(dialog.Command1.hasFocus());
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(dialog.Combo1.hasFocus());
    EXPECT_EQ(dialog.Label3.caption(), "壁紙の配置(&P):");
    dialog.Command2.press();
}

// In the open list Esc closes the list and the dialog stays; Enter chooses the highlighted
// placement without pressing OK, which would write WIN.INI; the next Esc presses Cancel.
TEST_F(WallpaperPlacementTest, EscAndEnterInTheOpenListBelongToTheList)
{
    writeWinIni(kUserWinIni);
    Form4 dialog;
    openDialog(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.widget()));
    dialog.Combo1.setFocus();
    const int before = dialog.Combo1.listIndex();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        const char* name = key == Qt::Key_Escape ? "Esc" : "Enter";
        QTest::keyClick(dialog.Combo1.widget(), Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << name << ": the list is not open";
        QWidget* inList = QApplication::focusWidget();
        if (key == Qt::Key_Return)
            QTest::keyClick(inList, Qt::Key_Down);
        QTest::keyClick(inList, key);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name << " left the list open";
        EXPECT_TRUE(dialog.visible()) << name << " closed the dialog";
    }
    EXPECT_EQ(dialog.Combo1.listIndex(), before + 1) << "Enter chose the entry below";
    EXPECT_EQ(readFile(winIni()), kUserWinIni) << "Enter pressed OK";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.visible()) << "the second Esc pressed no Cancel";
    EXPECT_EQ(readFile(winIni()), kUserWinIni);
}
