// Start-up, choosing a wallpaper and the exit sequence, through the real program.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/off_window_thread.h"
#include "platform/forms/screen.h"
#include "platform/version.h"
#include "ui/form1.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Drives the running program through its main window and checks what that leaves in the program's
// state, in the recorded wallpapers and message boxes, and in the two settings files. A test first
// writes settings and pictures, then starts the program, then works the option buttons,
// thumbnails, menu or window, since start-up is when the saved values are taken up. Choosing a
// picture sets SelectedNo and WallpaperApplied, and leaving relies on these to decide whether
// WIN.INI is written before MURALO.INI. PaintWatcher and HoldWatchdog serve the one test that
// holds decoding back while the window has to go on painting.
class MainCommandsTest : public ProgramFixture {
protected:
    fs::path winIni() const { return windowsDirectory() / "WIN.INI"; }
    fs::path muraloIni() const { return windowsDirectory() / "MURALO.INI"; }

    void startOn(int pictures, const std::string& extraSettings = "")
    {
        startOnPictures(pictures, extraSettings);
        ASSERT_NE(form1, nullptr);
    }

    // The modification time as one number, so two files can be compared for order; -1 when the
    // file cannot be read by stat, which sorts before every real time.
    static int64_t modifiedNanoseconds(const fs::path& path)
    {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0)
            return -1;
        // Widened to 64 bits before the multiplication: today's seconds times 1000000000 is about
        // 1.7e18, which still fits.
        return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
};

TEST_F(MainCommandsTest, StartUpShowsTheFirstPageAtTheSavedPlace)
{
    startOn(14, "[WindowPosition]\nMainLeft= 1440\nMainTop= 720\n");
    EXPECT_TRUE(form1->visible());
    EXPECT_EQ(form1->left(), 1440);
    EXPECT_EQ(form1->top(), 720);
    EXPECT_EQ(PageTop, 1);
    EXPECT_EQ(form1->HScroll1.value(), 1);
    EXPECT_EQ(form1->Lbl[0].caption(), " 1/ 14");
    // A label shows its slot's index plus one, then the file count, each number with a blank
    // before it: slot 11 gives " 12/ 14".
    EXPECT_EQ(form1->Lbl[11].caption(), " 12/ 14");
    EXPECT_TRUE(form1->Command1.hasFocus());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(MainCommandsTest, TheOptionButtonAndTheThumbnailChooseTheFileOfTheirSlot)
{
    startOn(30);
    // The scroll bar's value is the number of the file in slot 0, and files count from 1, so slot
    // 2 now stands for file 13 + 2 = 15.
    form1->HScroll1.setValue(13);
    QTest::mouseClick(form1->Opt[2].widget(), Qt::LeftButton);
    EXPECT_EQ(SelectedNo, 15);
    EXPECT_EQ(SelectedPath, DataPath + FileList[15]);
    ASSERT_FALSE(RecordedWallpapers().empty());
    EXPECT_EQ(RecordedWallpapers().back().linuxPath, (pictureDirectory() / FileList[15]).string());
    EXPECT_NE(WallpaperApplied, 0);

    // Moves the choice away from slot 2, so that the click on its thumbnail has something to
    // change. The count is taken after this, as this choice applies a wallpaper too.
    form1->Opt[0].setValue(true);
    const size_t before = RecordedWallpapers().size();
    QTest::mouseClick(form1->Img[2].widget(), Qt::LeftButton);
    EXPECT_TRUE(form1->Opt[2].value());
    EXPECT_FALSE(form1->Opt[0].value());
    EXPECT_EQ(SelectedNo, 15);
    // Exactly one more: the thumbnail also switches the option button on, and the two together
    // must not apply the picture twice.
    EXPECT_EQ(RecordedWallpapers().size(), before + 1);

    QTest::mouseClick(form1->Img[2].widget(), Qt::LeftButton);
    EXPECT_EQ(RecordedWallpapers().size(), before + 2) << "the chosen picture is applied again";
}

// Counts the paints of a widget and notes what the program showed at the first one.
class PaintWatcher : public QObject {
public:
    int paints = 0;
    bool appliedAtFirstPaint = false;
    MousePointer pointerAtFirstPaint = MousePointer::Default;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The counter goes up only for paint events, and the old value is compared, so the body
        // runs at the first paint alone.
        if (event->type() == QEvent::Paint && paints++ == 0) {
            appliedAtFirstPaint = !RecordedWallpapers().empty();
            pointerAtFirstPaint = Screen::mousePointer();
        }
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

// Lets held work go after a long time, so that a fault fails the test instead of hanging it.
class HoldWatchdog {
public:
    HoldWatchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              // wait_for returns false only if the time ran out with done_ still unset. The
              // predicate also covers a test that ends before this thread begins to wait, when the
              // notification would otherwise be missed.
              if (!ended_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; }))
                  HoldOffWindowWorkForTesting(false);
          })
    {
    }
    ~HoldWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    // Declared last on purpose: the thread starts after the mutex, condition and flag it uses
    // exist, and is destroyed, and so joined, before they are.
    std::jthread thread_;
};

// The chosen picture is decoded off the window's thread: while that is held back the main
// window is repainted, the hourglass showing, and the picture is applied once it goes on.
TEST_F(MainCommandsTest, TheWindowRepaintsWhileTheChosenPictureIsDecoded)
{
    startOn(3);
    PaintWatcher watcher;
    form1->clientArea()->installEventFilter(&watcher);
    HoldOffWindowWorkForTesting(true);
    HoldWatchdog watchdog;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Runs on each pass of the event loop during the choice. It asks for a repaint until one
        // has been seen, and only then lets the decoding go on.
        if (watcher.paints == 0) {
            form1->clientArea()->update();
            return;
        }
        poll.stop();
        HoldOffWindowWorkForTesting(false);
    });
    poll.start(0);
    form1->Opt[1].setValue(true);
    // Lifts the hold even if the poll never got to do so, so that it does not outlast this choice.
    HoldOffWindowWorkForTesting(false);

    EXPECT_GT(watcher.paints, 0);
    EXPECT_FALSE(watcher.appliedAtFirstPaint) << "painted while the picture was decoded";
    EXPECT_EQ(watcher.pointerAtFirstPaint, MousePointer::Hourglass);
    ASSERT_EQ(RecordedWallpapers().size(), 1u);
    EXPECT_EQ(RecordedWallpapers().back().linuxPath, (pictureDirectory() / FileList[2]).string());
    EXPECT_NE(WallpaperApplied, 0);
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
    form1->clientArea()->removeEventFilter(&watcher);
}

TEST_F(MainCommandsTest, AClickOnAnEmptySlotDoesNothing)
{
    // Three pictures fill slots 0 to 2, so slot 5 has no file; SelectedNo stays 0, which means no
    // choice.
    startOn(3);
    QTest::mouseClick(form1->Img[5].widget(), Qt::LeftButton);
    EXPECT_EQ(SelectedNo, 0);
    EXPECT_TRUE(RecordedWallpapers().empty());
    EXPECT_FALSE(form1->Opt[5].value());
}

TEST_F(MainCommandsTest, ARefusedPictureIsReportedAndStaysChosen)
{
    startOn(3);
    FailWallpaperForTesting(true);
    form1->Opt[1].setValue(true);
    EXPECT_EQ(WallpaperApplied, 0);
    EXPECT_EQ(SelectedNo, 2);
    EXPECT_TRUE(form1->Opt[1].value());
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, "壁紙を表示することが出来ません");
}

TEST_F(MainCommandsTest, LeavingWritesWinIniFirstThenTheSettings)
{
    startOn(3, "ProfileChange= 1\n");
    form1->Opt[1].setValue(true);
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_NE(readFile(winIni()).find("Wallpaper=" + DataPath + "P002.BMP"), std::string::npos);
    EXPECT_NE(readFile(muraloIni()).find("ProfileChange= 1"), std::string::npos);
    // Equal times pass, since two quick writes can get the same time stamp. A missing WIN.INI
    // would pass as well with its -1, which is why its content is checked first.
    EXPECT_LE(modifiedNanoseconds(winIni()), modifiedNanoseconds(muraloIni()));
}

TEST_F(MainCommandsTest, LeavingSavesWhereTheWindowWasMovedTo)
{
    startOn(3, "[WindowPosition]\nMainLeft= 1440\nMainTop= 720\n");
    form1->setLeft(2880);
    form1->setTop(-360);
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    const std::string settings = readFile(muraloIni());
    EXPECT_NE(settings.find("MainLeft= 2880"), std::string::npos) << settings;
    // A minus sign takes the place of the blank that stands before a positive number. The negative
    // position is saved as it is, not moved back to 0.
    EXPECT_NE(settings.find("MainTop=-360"), std::string::npos) << settings;
}

TEST_F(MainCommandsTest, WithoutASuccessfulChoiceWinIniIsNotTouched)
{
    startOn(3, "ProfileChange= 1\n");
    // The record is switched on here, so only the refused wallpaper can keep WIN.INI from being
    // written.
    FailWallpaperForTesting(true);
    form1->Opt[0].setValue(true);
    form1->MenuKeyExit.trigger();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(fs::exists(winIni()));
    EXPECT_NE(readFile(muraloIni()).find("[WindowPosition]"), std::string::npos);
}

TEST_F(MainCommandsTest, WithTheRecordOffLeavingNeverChangesWinIni)
{
    startOn(3);
    form1->Opt[0].setValue(true);
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(fs::exists(winIni()));
}

TEST_F(MainCommandsTest, AFailedRecordFromTheButtonKeepsTheProgramAndARetryWorks)
{
    startOn(3, "ProfileChange= 1\n");
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // permissions change.
    std::ofstream(winIni()) << "[Desktop]\nWallpaper=C:\\OLD.BMP\n";
    fs::permissions(winIni(), fs::perms::owner_read);
    const std::string settingsBefore = readFile(muraloIni());
    form1->Opt[2].setValue(true);

    form1->Command2.press();
    EXPECT_FALSE(ProgramEnded());
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, "WIN.INIを書き換えることが出来ません");
    // The settings come after WIN.INI in the exit sequence, so a failure there must leave them as
    // they were.
    EXPECT_EQ(readFile(muraloIni()), settingsBefore);
    EXPECT_EQ(readFile(winIni()), "[Desktop]\nWallpaper=C:\\OLD.BMP\n");

    fs::permissions(winIni(), fs::perms::owner_read | fs::perms::owner_write);
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_NE(readFile(winIni()).find("P003.BMP"), std::string::npos);
}

TEST_F(MainCommandsTest, AFailedRecordWhenClosingTheWindowEndsWithoutSaving)
{
    startOn(3, "ProfileChange= 1\n");
    fs::create_directories(windowsDirectory());
    std::ofstream(winIni()) << "[Desktop]\n";
    fs::permissions(winIni(), fs::perms::owner_read);
    const std::string settingsBefore = readFile(muraloIni());
    form1->Opt[0].setValue(true);

    // Unlike the button, closing the window cannot be taken back: the failure is reported once,
    // the program ends, and the settings are not saved.
    form1->close();
    DoEvents();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(readFile(muraloIni()), settingsBefore);
}

TEST_F(MainCommandsTest, AnotherVersionShowsOnlyItsMessageAndMakesNoFile)
{
    SetVersionForTesting(0x0003);
    startProgram();
    EXPECT_EQ(form1, nullptr);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, "ＭＳ−Ｗｉｎｄｏｗｓ　バージョン３．１専用です");
    EXPECT_EQ(RecordedMessageBoxes()[0].title, "エラー");
    // The version check has to come before anything that creates the directory or a file in it.
    EXPECT_FALSE(fs::exists(windowsDirectory()));
}

TEST_F(MainCommandsTest, AFreshWindowsDirectoryGivesLayoutZeroAndTheSampleGallery)
{
    // Set before the start, and no settings are written, so the program has to find its own
    // defaults and the samples.
    setenv("MURALO_SAMPLES", MURALO_BUILD_SAMPLES, 1);
    ASSERT_TRUE(fs::exists(MURALO_BUILD_SAMPLES)) << "the build draws the samples";
    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(ImageValue, 0);
    EXPECT_EQ(GridCols * GridRows, 3);
    EXPECT_GT(FileCount, 0);
    EXPECT_FALSE(form1->Img[0].picture().isEmpty());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // File names are appended to DataPath directly, so it must end in a backslash.
    EXPECT_EQ(DataPath.back(), '\\');
}

}  // namespace
