// The thumbnails' pop-up menu on two monitors, through the real program: how it opens (right
// click on a thumbnail or its option button, the context-menu key, Shift+F10), its items, what
// each applies, and the record of each monitor's picture on leaving.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "ui/form1.h"
#include "ui/form4.h"
#include "ui/monitor_menu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kTwoMonitorItems = {"すべてのモニターに設定(&A)",
                                                   "モニター 1 に設定 (DP-1, 1920×1080)",
                                                   "モニター 2 に設定 (HDMI-2, 1280×1024)"};

class MonitorMenuTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Given right to left: the menu numbers them as they stand.
        SetMonitorsForTesting(std::vector<Monitor>{{"HDMI-2", {1920, 0, 1280, 1024}, false},
                                                   {"DP-1", {0, 0, 1920, 1080}, true}});
    }

    void TearDown() override
    {
        SetMonitorsForTesting(std::nullopt);
        ProgramFixture::TearDown();
    }

    void startOn(int pictures, const std::string& extraSettings = "")
    {
        startOnPictures(pictures, extraSettings);
        ASSERT_NE(form1, nullptr);
    }

    std::string linuxPathOf(int fileNumber) const
    {
        return (pictureDirectory() / FileList[size_t(fileNumber)]).string();
    }

    static void rightClick(QWidget* widget)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 4),
                                widget->mapToGlobal(QPoint(3, 4)));
        QApplication::sendEvent(widget, &event);
    }
};

TEST(MonitorMenuCaptionsTest, NameEachMonitorWithItsNumberAndSize)
{
    EXPECT_EQ(MonitorMenuCaptions({}), std::vector<std::string>{"すべてのモニターに設定(&A)"});
    EXPECT_EQ(MonitorMenuCaptions({{"DP-1", 1920, 1080}, {"HDMI-2", 1280, 1024}}),
              kTwoMonitorItems);
    EXPECT_EQ(MonitorMenuCaptions({{"A&B", 800, 600}})[1], "モニター 1 に設定 (A&&B, 800×600)")
        << "an & of a name is no access key";
}

struct OpeningCase {
    const char* name;
    bool onOptionButton;
    enum { RightClick, MenuKey, ShiftF10 } how;
};

const OpeningCase kOpenings[] = {
    {"RightClickOnTheThumbnail", false, OpeningCase::RightClick},
    {"RightClickOnTheOptionButton", true, OpeningCase::RightClick},
    {"ContextMenuKeyOnTheOptionButton", true, OpeningCase::MenuKey},
    {"ShiftF10OnTheOptionButton", true, OpeningCase::ShiftF10},
};

TEST_F(MonitorMenuTest, OpensWithEveryMonitorAndEachOneInTheirOrder)
{
    startOn(5);
    for (const OpeningCase& row : kOpenings) {
        QWidget* widget = row.onOptionButton ? form1->Opt[1].widget() : form1->Img[1].widget();
        form1->Opt[1].setFocus();
        if (row.how == OpeningCase::RightClick) {
            rightClick(widget);
        } else if (row.how == OpeningCase::MenuKey) {
            // Qt's X11 platform turns the key into this request itself (the offscreen one
            // does not; the end-to-end test presses the real key).
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                    widget->mapToGlobal(QPoint(0, 0)));
            QApplication::sendEvent(widget, &event);
        } else {
            QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
        }
        EXPECT_TRUE(form1->MenuPop.shown()) << row.name;
        EXPECT_EQ(form1->MenuPop.captions(), kTwoMonitorItems) << row.name;
        form1->MenuPop.close();
    }
    EXPECT_TRUE(RecordedWallpapers().empty()) << "opening the menu applies nothing";
}

TEST_F(MonitorMenuTest, AnEmptySlotOpensNoMenu)
{
    startOn(3);
    rightClick(form1->Img[5].widget());
    rightClick(form1->Opt[5].widget());
    EXPECT_FALSE(form1->MenuPop.shown());
}

// "Every monitor" is the left click; one monitor takes the picture alone, the option buttons
// and the chosen picture staying as they were.
TEST_F(MonitorMenuTest, EachItemAppliesThePictureWhereItSays)
{
    startOn(5);
    rightClick(form1->Img[1].widget());
    form1->MenuPop.choose(0);
    ASSERT_EQ(RecordedWallpapers().size(), 1u);
    EXPECT_EQ(RecordedWallpapers()[0].monitor, "");
    EXPECT_TRUE(form1->Opt[1].value());
    EXPECT_EQ(SelectedNo, 2);

    rightClick(form1->Img[3].widget());
    form1->MenuPop.choose(2);
    ASSERT_EQ(RecordedWallpapers().size(), 2u);
    const RecordedWallpaper& second = RecordedWallpapers()[1];
    EXPECT_EQ(second.monitor, "HDMI-2");
    EXPECT_EQ(second.linuxPath, linuxPathOf(4));
    using Pictures = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(second.monitorPictures,
              (Pictures{{"DP-1", linuxPathOf(2)}, {"HDMI-2", linuxPathOf(4)}}))
        << "the first monitor keeps its picture";
    EXPECT_TRUE(form1->Opt[1].value()) << "the gallery's choice stays";
    EXPECT_FALSE(form1->Opt[3].value());
    EXPECT_EQ(SelectedNo, 2);
    EXPECT_NE(WallpaperApplied, 0);
}

TEST_F(MonitorMenuTest, ARefusalForOneMonitorIsReported)
{
    startOn(3);
    FailWallpaperForTesting(true);
    rightClick(form1->Img[0].widget());
    form1->MenuPop.choose(1);
    EXPECT_EQ(WallpaperApplied, 0);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, "壁紙を表示することが出来ません");
}

// A new placement from the settings dialog applies the common picture again, then each monitor's
// own, so that the monitor given a picture of its own keeps it in the new placement.
TEST_F(MonitorMenuTest, ANewPlacementKeepsAMonitorsOwnPicture)
{
    startOn(5);
    form1->Opt[1].setValue(true);
    rightClick(form1->Img[3].widget());
    form1->MenuPop.choose(2);
    ASSERT_EQ(RecordedWallpapers().size(), 2u);

    Form4 dialog;
    dialog.load();
    dialog.Combo1.setListIndex(0);  // ページ幅に合わせる
    dialog.Command1.press();
    ASSERT_EQ(RecordedWallpapers().size(), 4u);
    const RecordedWallpaper& every = RecordedWallpapers()[2];
    EXPECT_EQ(every.monitor, "");
    EXPECT_EQ(every.linuxPath, linuxPathOf(2));
    EXPECT_EQ(every.placement, Placement::Fill);
    const RecordedWallpaper& own = RecordedWallpapers()[3];
    EXPECT_EQ(own.monitor, "HDMI-2");
    EXPECT_EQ(own.linuxPath, linuxPathOf(4));
    EXPECT_EQ(own.placement, Placement::Fill);
    using Pictures = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(own.monitorPictures,
              (Pictures{{"DP-1", linuxPathOf(2)}, {"HDMI-2", linuxPathOf(4)}}));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Leaving with ProfileChange on records every monitor's picture and the second one's own.
TEST_F(MonitorMenuTest, LeavingRecordsEachMonitorsOwnPictureBesideTheCommonOne)
{
    startOn(5, "ProfileChange= 1\n");
    form1->Opt[0].setValue(true);
    rightClick(form1->Opt[2].widget());
    form1->MenuPop.choose(2);
    form1->Command2.press();
    ASSERT_TRUE(ProgramEnded());
    const std::string winIni = readFile(windowsDirectory() / "WIN.INI");
    EXPECT_EQ(winIni,
              "[Desktop]\nWallpaper=" + DataPath + "P001.BMP\nWallpaper.HDMI-2=" + DataPath +
                  "P003.BMP\n");
}

// Without a monitor of its own picture, the record is the Wallpaper line alone, as before; a
// monitor's line left from an earlier record is emptied.
TEST_F(MonitorMenuTest, LeavingWithoutOwnPicturesWritesTheWallpaperLineAlone)
{
    fs::create_directories(windowsDirectory());
    std::ofstream(windowsDirectory() / "WIN.INI")
        << "[Desktop]\nWallpaper=C:\\OLD.BMP\nWallpaper.DP-1=C:\\OLDER.BMP\n";
    startOn(3, "ProfileChange= 1\n");
    form1->Opt[1].setValue(true);
    form1->Command2.press();
    EXPECT_EQ(readFile(windowsDirectory() / "WIN.INI"),
              "[Desktop]\nWallpaper=" + DataPath + "P002.BMP\nWallpaper.DP-1=\n");
}

}  // namespace
