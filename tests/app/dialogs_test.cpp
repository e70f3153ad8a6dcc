// The directory dialog, the About box and the settings dialog on the running program.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "gallery/layout.h"
#include "platform/dospath.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "platform/windir.h"
#include "platform/winapi.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/form4.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Expected both for a drive that is not ready and for a saved directory that was removed: the
// tests want the same prompt for either.
constexpr const char* kNotReady = "ドライブの準備ができていません";
// Indexed by ImageValue, 0 to 4. The trailing space belongs to each caption, because buttonIn
// compares whole texts.
constexpr const char* kGridCaptions[] = {"3 ", "6 ", "9 ", "12 ", "24 "};

// Runs `act` once the modal window that `open` shows is on screen and has the keyboard
// (activation comes as an event of its own). Whatever it leaves open is closed afterwards, so
// that a failing test cannot hang in the nested loop.
void whileModal(const std::function<void()>& open, const std::function<void()>& act)
{
    // Stays false if `open` returns without its event loop having run the timer, so a window that
    // did not open modally fails the test instead of skipping `act` unnoticed.
    bool acted = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        acted = true;
        QWidget* modal = QApplication::activeModalWidget();
        // A window owned by another counts as active while its owner is; only the focus
        // window tells that it has the keyboard itself.
        EXPECT_TRUE(modal != nullptr && QTest::qWaitFor([modal] {
                        return QGuiApplication::focusWindow() == modal->windowHandle();
                    }));
        act();
        // Asked for again rather than taken from `modal`: `act` has usually closed that window by
        // now, and the answer is then null.
        if (QWidget* left = QApplication::activeModalWidget())
            left->close();
    });
    // Has to start before `open`, which does not return until the modal window closes. The zero
    // timeout fires as soon as the nested loop handles its events.
    timer.start(0);
    open();
    EXPECT_TRUE(acted) << "the window was never shown modally";
}

// The window of the given caption that is on screen.
QWidget* shownWindow(const char* caption)
{
    // Qt lists hidden top-level widgets too, so the visibility test keeps a closed form of the
    // same caption from being taken for an open one.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == QString::fromUtf8(caption))
            return widget;
    return nullptr;
}

// Finds option buttons, check boxes and push buttons alike, at any depth below the window, by
// their exact text. A null window gives null, so a dialog that did not open shows up as the failed
// assertion in click().
QAbstractButton* buttonIn(QWidget* window, const char* text)
{
    if (window == nullptr)
        return nullptr;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == QString::fromUtf8(text))
            return button;
    return nullptr;
}

// ASSERT_NE leaves this helper alone: after a missing button the failure is recorded, but the
// caller goes on with its next line.
void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Sends the key to whatever holds the focus instead of a named control, so a test that uses it
// also depends on the focus being where a user would find it.
void pressKey(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

// Gives an empty string when the current directory has no DOS form; the caller asserts that it is
// not empty before comparing with it.
std::string currentDosDirectory()
{
    return ToDosPath(fs::current_path().string()).value_or("");
}

class DialogsTest : public ProgramFixture {
protected:
    // The program running on the picture directory with 12 images per page and 30 pictures,
    // the second page on display and a picture chosen.
    void startOnSecondPage()
    {
        // Thirty pictures at 12 to a page make three pages: 1 to 12, 13 to 24 and 25 to 30. The
        // two in Sub are not counted, as they lie a level deeper.
        writePictures(30);
        fs::create_directories(pictureDirectory() / "Sub");
        WriteSolidBmp(pictureDirectory() / "Sub" / "ONE.BMP", 8, 8, 0xFF0000);
        WriteSolidBmp(pictureDirectory() / "Sub" / "TWO.BMP", 8, 8, 0x00FF00);
        // DataPath is saved with its closing backslash. ImageValue 3 is the fourth grid, 12
        // images; the 7 and the 1 give later tests values to find unchanged.
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\\\nImageValue= 3\nSlideShowTime= 7\nSlideShowRandom= 1\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
        // The scroll bar holds the one-based number of the page's first picture, so 13 shows the
        // second page.
        form1->HScroll1.setValue(13);
        // The options count from 0 within the page: the second one is picture 13 + 1 = 14.
        form1->Opt[1].setValue(true);
        ASSERT_EQ(PageTop, 13);
        ASSERT_EQ(SelectedNo, 14);
        // From here on the record holds just the boxes a test causes itself, so tests can compare
        // its size with exact numbers.
        RecordedMessageBoxes().clear();
    }

    // A drive whose link points at nothing.
    void addDanglingDrive()
    {
        // The link can be made only in a directory that exists, so this comes first. The target
        // `missing` is not created, which leaves x: listed but not ready.
        ASSERT_TRUE(EnsureWindowsDirectory());
        fs::create_directory_symlink(root_ / "missing", fs::path(DosDevicesPath()) / "x:");
    }

    // Without a closing backslash, as the directory list reports its path; DataPath is this plus
    // "\\".
    std::string picturesDos() const { return dosPath(pictureDirectory()); }

    // Opens the directory dialog as the browse command does, with `act` while it is open.
    void withDirectoryDialog(const std::function<void(Form3&)>& act)
    {
        // An hourglass beforehand makes it visible that the dialog puts the pointer back to
        // Default.
        Screen::setMousePointer(MousePointer::Hourglass);
        // Lives just for this call, so `act` must not keep the reference it is given. What OK
        // stored has to be read from the shared state afterwards.
        Form3 dialog;
        whileModal([&] { dialog.showModal(); }, [&] { act(dialog); });
    }

    // Goes through the main window's menu command, so the program must have been started. The
    // dialog is a local of that command and is found by its caption; `act` gets null if it is not
    // on screen.
    void withSettingsDialog(const std::function<void(QWidget*)>& act)
    {
        whileModal([] { form1->MenuOptEnv_Click(); }, [&] { act(shownWindow("環境設定")); });
    }
};

}  // namespace

// Enter on the focused OK takes the directory already shown. The path stays the same, yet the list
// is read anew and page and choice are reset, which the picture added after the start brings to
// light.
TEST_F(DialogsTest, EnterRightAfterOpeningKeepsTheDirectoryButRebuildsTheList)
{
    startOnSecondPage();
    // Written after the program has read the directory: the count can go from 30 to 31 only if OK
    // reads it again.
    WriteSolidBmp(pictureDirectory() / "P031.BMP", 8, 8, 0x123456);
    whileModal([] { form1->Command1_Click(); },
               [] {
                   QWidget* dialog = shownWindow("参照ディレクトリの指定");
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
                   // The key press below goes to the focus, so this must be OK for Enter to mean
                   // what the test says.
                   ASSERT_EQ(QApplication::focusWidget(), buttonIn(dialog, "OK"));
                   pressKey(Qt::Key_Return);
               });
    EXPECT_EQ(shownWindow("参照ディレクトリの指定"), nullptr);
    EXPECT_EQ(DataPath, picturesDos() + "\\");
    EXPECT_EQ(FileCount, 31);
    // Pictures are numbered from 1, and 0 means that none is chosen.
    EXPECT_EQ(SelectedNo, 0);
    EXPECT_EQ(SelectedPath, "");
    EXPECT_EQ(form1->HScroll1.value(), 1);
    EXPECT_EQ(PageTop, 1);
    EXPECT_EQ(form1->Lbl[0].caption(), " 1/ 31");
    // The option chosen on the old page must not stay marked over a different picture.
    EXPECT_FALSE(form1->Opt[1].value());
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Every list starts from DataPath, though each writes it in its own way: the directory without the
// closing backslash, the drive as a small letter with a colon.
TEST_F(DialogsTest, TheDialogOpensOnThePictureDirectory)
{
    startOnSecondPage();
    withDirectoryDialog([&](Form3& dialog) {
        EXPECT_EQ(dialog.Dir1.path(), picturesDos());
        EXPECT_EQ(dialog.Label2.caption(), picturesDos());
        EXPECT_EQ(dialog.Drive1.drive(), "c:");
        EXPECT_EQ(dialog.File1.path(), picturesDos());
        EXPECT_EQ(dialog.File1.listCount(), 30);
        EXPECT_EQ(dialog.File1.list(0), "P001.BMP");
        EXPECT_TRUE(dialog.Command1.hasFocus());
        dialog.Command2.press();
    });
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// One arrow key highlights the subdirectory; OK takes it although the lists still show its
// parent.
TEST_F(DialogsTest, AHighlightedSubdirectoryIsChosenByOk)
{
    startOnSecondPage();
    withDirectoryDialog([&](Form3& dialog) {
        // Down moves just the highlight, so highlighted() and path() differ here: that difference
        // is what OK has to settle in favour of the highlight.
        QTest::keyClick(dialog.Dir1.widget(), Qt::Key_Down);
        EXPECT_EQ(dialog.Dir1.highlighted(), picturesDos() + "\\Sub");
        EXPECT_EQ(dialog.Dir1.path(), picturesDos());
        EXPECT_EQ(dialog.File1.listCount(), 30) << "the file list still shows the parent";
        dialog.Command1.press();
    });
    // OK adds the closing backslash that the directory list leaves out.
    EXPECT_EQ(DataPath, picturesDos() + "\\Sub\\");
    EXPECT_EQ(FileCount, 2);
    // FileList counts from 1, unlike list() of the dialog's file list, which counts from 0.
    EXPECT_EQ(FileList[1], "ONE.BMP");
    EXPECT_EQ(PageTop, 1);
    EXPECT_EQ(SelectedNo, 0);
}

// Down highlights Sub and Enter opens it. With the focus in the directory list, Enter must reach
// the list and not press OK, and the file list and path label follow at once.
TEST_F(DialogsTest, OpeningADirectoryMovesTheFileListAndThePathLabel)
{
    startOnSecondPage();
    withDirectoryDialog([&](Form3& dialog) {
        QTest::keyClick(dialog.Dir1.widget(), Qt::Key_Down);
        QTest::keyClick(dialog.Dir1.widget(), Qt::Key_Return);
        EXPECT_EQ(dialog.Dir1.path(), picturesDos() + "\\Sub");
        EXPECT_EQ(dialog.Label2.caption(), picturesDos() + "\\Sub");
        // One pixel of tolerance, in twips, because a width set in twips ends up as whole pixels.
        EXPECT_GE(dialog.Label2.width() + Screen::twipsPerPixelX(),
                  dialog.textWidth(dialog.Label2.caption()))
            << "the path label sizes itself to the path";
        ASSERT_EQ(dialog.File1.listCount(), 2);
        EXPECT_EQ(dialog.File1.list(1), "TWO.BMP");
        dialog.Command2.press();
    });
}

// Cancel, Esc and the close command leave everything as it was, whatever was browsed; only the
// close command leaves the pointer alone.
TEST_F(DialogsTest, CancelEscAndCloseChangeNothing)
{
    // One way of leaving the dialog, with the pointer it leaves behind as the only difference
    // between them.
    struct Case {
        const char* name;
        std::function<void(Form3&)> leave;
        MousePointer pointerAfter;
    };
    const Case cases[] = {
        {"Cancel", [](Form3& d) { QTest::mouseClick(d.Command2.widget(), Qt::LeftButton); },
         MousePointer::Default},
        {"Esc", [](Form3& d) { QTest::keyClick(d.Dir1.widget(), Qt::Key_Escape); },
         MousePointer::Default},
        {"close command", [](Form3& d) { d.close(); }, MousePointer::Hourglass},
    };
    startOnSecondPage();
    // A copy, since DataPath itself is what a wrong cancel would overwrite.
    const std::string dataPath = DataPath;
    for (const Case& c : cases) {
        // Read while `act` still runs: whileModal closes whatever is left open, so a check after
        // it would pass in any case.
        bool closed = false;
        withDirectoryDialog([&](Form3& dialog) {
            // Browses away first; without this there would be nothing for Cancel to throw away.
            ASSERT_TRUE(dialog.Dir1.setPath(picturesDos() + "\\Sub")) << c.name;
            // Opening the dialog has already reset the pointer. Setting the hourglass again tells
            // a way out that resets it from one that leaves it alone.
            Screen::setMousePointer(MousePointer::Hourglass);
            c.leave(dialog);
            closed = !dialog.visible();
        });
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(DataPath, dataPath) << c.name;
        EXPECT_EQ(FileCount, 30) << c.name;
        // All three cases share one running program, so each must leave 14, 13 and 30 as they were
        // for the next one to start from the same place.
        EXPECT_EQ(SelectedNo, 14) << c.name;
        EXPECT_EQ(PageTop, 13) << c.name;
        EXPECT_EQ(form1->HScroll1.value(), 13) << c.name;
        EXPECT_EQ(Screen::mousePointer(), c.pointerAfter) << c.name;
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Choosing x: brings one message, after which the drive list goes back to c: and the other lists
// still agree with it.
TEST_F(DialogsTest, ADriveThatIsNotReadyIsReportedOnceAndTheListReturns)
{
    startOnSecondPage();
    addDanglingDrive();
    withDirectoryDialog([&](Form3& dialog) {
        auto* combo = static_cast<QComboBox*>(dialog.Drive1.widget());
        // End picks the last entry, so x: has to be the last one for the key to reach it.
        ASSERT_EQ(combo->itemText(combo->count() - 1), "x:");
        QTest::keyClick(combo, Qt::Key_End);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].prompt, kNotReady);
        EXPECT_EQ(RecordedMessageBoxes()[0].title, "エラー");
        EXPECT_EQ(RecordedMessageBoxes()[0].style, 48);
        EXPECT_EQ(dialog.Drive1.drive(), "c:");
        // The entry may show more than the drive, so just its first two characters are compared.
        EXPECT_EQ(combo->currentText().toStdString().substr(0, 2), "c:");
        EXPECT_EQ(dialog.Dir1.path().substr(0, 2), "C:");
        EXPECT_EQ(dialog.Label2.caption(), dialog.Dir1.path());
        EXPECT_EQ(dialog.File1.path(), dialog.Dir1.path());
        dialog.Command2.press();
    });
    // Still one after Cancel: neither setting the drive list back nor closing the dialog has
    // reported again.
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(DataPath, picturesDos() + "\\");
}

TEST_F(DialogsTest, ChoosingAReadyDriveOpensItsRoot)
{
    startOnSecondPage();
    // As for the dangling drive, the directory for the links has to exist before a link is made in
    // it. This link has a real target, which is what makes d: ready.
    ASSERT_TRUE(EnsureWindowsDirectory());
    fs::create_directories(root_ / "ddrive" / "Walls");
    WriteSolidBmp(root_ / "ddrive" / "ROOT.BMP", 8, 8, 0x0000FF);
    fs::create_directory_symlink(root_ / "ddrive", fs::path(DosDevicesPath()) / "d:");
    withDirectoryDialog([&](Form3& dialog) {
        ASSERT_TRUE(dialog.Drive1.setDrive("d:"));
        EXPECT_EQ(dialog.Dir1.path(), "D:\\");
        EXPECT_EQ(dialog.Label2.caption(), "D:\\");
        // One file: the subdirectory Walls is no entry of the file list.
        ASSERT_EQ(dialog.File1.listCount(), 1);
        EXPECT_EQ(dialog.File1.list(0), "ROOT.BMP");
        dialog.Command1.press();
    });
    // A root already ends in a backslash, so OK must not add a second: "D:\\" here, against
    // "\\Sub\\" for a subdirectory.
    EXPECT_EQ(DataPath, "D:\\");
    EXPECT_EQ(FileCount, 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// A saved directory that cannot be reached: one message, and the dialog opens on the
// directory the lists started on.
TEST_F(DialogsTest, AnUnreachableSavedDirectoryOpensTheStartingDirectory)
{
    startOnSecondPage();
    addDanglingDrive();
    // The lists start in the process's current directory, so the expected path is worked out from
    // it and not written down.
    const std::string start = currentDosDirectory();
    ASSERT_FALSE(start.empty());
    // The first path fails on a ready drive, the second because its whole drive is missing; both
    // must end the same way.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"removed directory", picturesDos() + "\\gone\\"},
        {"drive not ready", "X:\\PICS\\"},
    };
    for (const auto& [name, saved] : cases) {
        // Set directly, without a restart: the dialog reads DataPath each time it opens.
        DataPath = saved;
        RecordedMessageBoxes().clear();
        withDirectoryDialog([&](Form3& dialog) {
            // The message has been recorded by the time `act` starts, so it comes from opening the
            // dialog and not from anything done in it.
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << name;
            EXPECT_EQ(RecordedMessageBoxes()[0].prompt, kNotReady) << name;
            EXPECT_EQ(dialog.Dir1.path(), start) << name;
            // Paths carry a capital drive letter and the drive list a small one: a start of
            // "C:\\..." gives "c:".
            const std::string startDrive = {char(std::tolower(start[0])), ':'};
            EXPECT_EQ(dialog.Drive1.drive(), startDrive) << name;
            EXPECT_EQ(Screen::mousePointer(), MousePointer::Default) << name;
            dialog.Command2.press();
        });
        // Cancel keeps even an unreachable path, so the fallback is for browsing and is not saved
        // by itself.
        EXPECT_EQ(DataPath, saved) << name;
    }
}

// Takes the grid from 12 to 6 and turns on two check boxes. OK has to store all of it, resize the
// main window and go back to page one, as 13 is the start of a page for 12 images.
TEST_F(DialogsTest, SettingsOkWithAnotherGridAppliesItAndShowsPageOne)
{
    startOnSecondPage();
    withSettingsDialog([](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
        click(buttonIn(dialog, "6 "));
        // A click toggles a check box; this one and the next were off, so both end up on.
        click(buttonIn(dialog, "次回ｼｽﾃﾑ起動時にも表示 "));
        click(buttonIn(dialog, "画像の縦横比を保って表示 "));
        click(buttonIn(dialog, "OK"));
    });
    EXPECT_EQ(ImageValue, 1);
    // One flag per grid, with the chosen grid's index set: index 1 is the grid of 6 and matches
    // ImageValue.
    EXPECT_EQ(LayoutFlags, (std::array<int16_t, 6>{False, True, False, False, False, False}));
    // Flag 0 is the SlideShowRandom= 1 of the settings file, flags 1 and 3 are the two clicks, and
    // flag 2 was not touched.
    EXPECT_EQ(EnvFlags, (std::array<int16_t, 4>{1, 1, 0, 1}));
    EXPECT_EQ(SlideShowTime, 7);
    EXPECT_EQ(GridCols * GridRows, 6);
    EXPECT_EQ(form1->width(), LayoutWidth[1]);
    EXPECT_TRUE(form1->visible());
    EXPECT_EQ(PageTop, 1);
    EXPECT_EQ(form1->HScroll1.value(), 1);
    // A page step has to move by exactly one page, so it follows the number of images.
    EXPECT_EQ(form1->HScroll1.largeChange(), 6);
}

// A path longer than the room right of the lists grows its label past the dialog's edge, where
// it is cut, under OK and Cancel: the buttons stay whole and take the clicks.
TEST_F(DialogsTest, ALongPathLiesUnderOkAndCancel)
{
    const std::string dos = picturesDos();
    // Fills the path up to exactly 60 characters: with 20 in picturesDos() it is 20 + 1 backslash
    // + 39 letters. The count is unsigned, so picturesDos() must be shorter than 59.
    const fs::path deep = pictureDirectory() / std::string(60 - dos.size() - 1, 'L');
    fs::create_directories(deep);
    WriteSolidBmp(deep / "ONE.BMP", 8, 8, 0x336699);
    DataPath = dosPath(deep) + "\\";
    ASSERT_EQ(dosPath(deep).size(), 60u);
    Form3 dialog;
    dialog.load();
    ASSERT_EQ(dialog.Label2.caption(), dosPath(deep));
    QWidget* label = dialog.Label2.widget();
    // Both sides are pixels inside the client area, the label's parent, so they can be compared
    // directly.
    EXPECT_GT(label->geometry().right(), dialog.clientArea()->width())
        << "the label reaches past the dialog's edge";
    for (CommandButton* button : {&dialog.Command1, &dialog.Command2}) {
        // Label and buttons share one parent and so one coordinate system; otherwise the
        // rectangles could not be intersected.
        const QRect shared = label->geometry().intersected(button->widget()->geometry());
        ASSERT_FALSE(shared.isEmpty()) << button->caption() << " and the path share a place";
        // childAt gives the topmost child at a point, which is also the one that gets a click
        // there.
        EXPECT_EQ(dialog.clientArea()->childAt(shared.center()), button->widget())
            << button->caption() << " lies over the path";
    }
    // Qt keeps sibling widgets in stacking order, later ones above earlier ones, so a smaller
    // index means lying underneath.
    const QObjectList stack = dialog.clientArea()->children();
    EXPECT_LT(stack.indexOf(label), stack.indexOf(dialog.Command1.widget()));
    EXPECT_LT(stack.indexOf(label), stack.indexOf(dialog.Command2.widget()));
}

// From OK, Tab Tab enters the grid choice at the grid in use, the arrows choose another (never
// a disabled one), Shift+Tab Shift+Tab leaves the group in one step and comes back to OK, and
// Space presses it: the main window then shows the chosen grid.
TEST_F(DialogsTest, TheKeyboardChoosesTheGridWithTheArrowKeys)
{
    // `start` and `chosen` are option indexes from 0 to 4; `images` is the page size that the
    // chosen grid must give.
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        int16_t start;
        std::vector<Qt::Key> arrows;
        int16_t chosen;
        int images;
    };
    // The options form a ring that skips disabled ones. At 800 x 600 index 4 is disabled, so Down
    // from 3 passes it and ends at 0, and Up from 0 ends at 3; at 1024 x 768 Up from 0 ends at 4.
    const Case cases[] = {
        {"Down from 3 chooses 6", 1024, 768, 0, {Qt::Key_Down}, 1, 6},
        {"Right from 3 chooses 6", 1024, 768, 0, {Qt::Key_Right}, 1, 6},
        {"Up from 3 wraps to 24", 1024, 768, 0, {Qt::Key_Up}, 4, 24},
        {"Left from 12 chooses 9", 1024, 768, 3, {Qt::Key_Left}, 2, 9},
        {"Down Down from 6 chooses 12", 1024, 768, 1, {Qt::Key_Down, Qt::Key_Down}, 3, 12},
        {"Down from 12 passes the disabled 24", 800, 600, 3, {Qt::Key_Down}, 0, 3},
        {"Up from 3 passes the disabled 24", 800, 600, 0, {Qt::Key_Up}, 3, 12},
    };
    // Looks up the focus for each key, because Tab and the arrows move it from one widget to
    // another.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };
    for (const Case& c : cases) {
        SetScreenSizeForTesting(c.screenWidth, c.screenHeight);
        writePictures(30);
        writeSettings("[Environment]\nDataPath=" + picturesDos() +
                      "\\\nImageValue= " + std::to_string(c.start) + "\n");
        startProgram();
        ASSERT_NE(form1, nullptr) << c.name;
        // Asserts that the saved grid was taken as it is; from any other start the arrows would
        // lead elsewhere.
        ASSERT_EQ(ImageValue, c.start) << c.name;
        bool enteredAtTheGridInUse = false;
        withSettingsDialog([&](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr) << c.name;
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            QWidget* entered = QApplication::focusWidget();
            enteredAtTheGridInUse = entered != nullptr &&
                static_cast<QAbstractButton*>(entered)->isChecked() &&
                entered == buttonIn(dialog, kGridCaptions[c.start]);
            for (Qt::Key arrow : c.arrows)
                press(arrow);
            // However far the arrows moved, two steps back reach OK: the group counts as one tab
            // stop and not as five.
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_Tab, Qt::ShiftModifier);
            press(Qt::Key_Space);
        });
        EXPECT_TRUE(enteredAtTheGridInUse) << c.name;
        EXPECT_EQ(shownWindow("環境設定"), nullptr) << c.name << ": Space pressed OK";
        EXPECT_EQ(ImageValue, c.chosen) << c.name;
        EXPECT_EQ(GridCols * GridRows, c.images) << c.name;
        // Each case needs its own settings file and screen size, so the program is ended and the
        // globals are put back before the next start.
        endProgram();
        ResetSharedState();
    }
}

// Confirming the same choices, or cancelling after changing everything, leaves the page.
TEST_F(DialogsTest, SettingsWithoutAChangeLeaveThePage)
{
    // Both ways have the same expectations, so the fields say just what is done before which
    // button is pressed.
    struct Case {
        const char* name;
        bool changeEverything;
        const char* button;
    };
    const Case cases[] = {
        {"OK without a change", false, "OK"},
        {"Cancel after changing every control", true, "ｷｬﾝｾﾙ"},
    };
    startOnSecondPage();
    // Copies taken before the first dialog, to compare with after both cases.
    const auto layoutFlags = LayoutFlags;
    const auto envFlags = EnvFlags;
    for (const Case& c : cases) {
        withSettingsDialog([&](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr) << c.name;
            if (c.changeEverything) {
                // The grid in use is 12, so this is a real change, and OK would go back to page
                // one for it.
                click(buttonIn(dialog, "3 "));
                click(buttonIn(dialog, "ﾗﾝﾀﾞﾑに表示 "));
                click(buttonIn(dialog, "ｽﾗｲﾄﾞｼｮｰをﾘﾋﾟｰﾄして表示 "));
                click(buttonIn(dialog, "次回ｼｽﾃﾑ起動時にも表示 "));
                click(buttonIn(dialog, "画像の縦横比を保って表示 "));
                auto* bar = dialog->findChild<QScrollBar*>();
                ASSERT_NE(bar, nullptr);
                // Moves the interval from 7 to 2, one page step of 5, so that Cancel has a change
                // to drop; 7 is expected below.
                QTest::keyClick(bar, Qt::Key_PageUp);
            }
            click(buttonIn(dialog, c.button));
        });
        EXPECT_EQ(shownWindow("環境設定"), nullptr) << c.name;
        EXPECT_EQ(LayoutFlags, layoutFlags) << c.name;
        EXPECT_EQ(EnvFlags, envFlags) << c.name;
        EXPECT_EQ(SlideShowTime, 7) << c.name;
        EXPECT_EQ(ImageValue, 3) << c.name;
        // The page stays at 13, whereas OK with another grid goes to 1.
        EXPECT_EQ(PageTop, 13) << c.name;
        EXPECT_EQ(form1->HScroll1.value(), 13) << c.name;
        EXPECT_EQ(SelectedNo, 14) << c.name;
    }
}

// The arrows move by 1, a click in the trough or the page keys by 5, never past the ends.
TEST_F(DialogsTest, TheIntervalLabelFollowsTheScrollBar)
{
    // Makes a click at one end of the bar; `fromLeft` only picks the end, below 0.5 the left one.
    // The arrows are taken to be as wide as the bar is high: on a bar of 200 by 16 the arrow
    // clicks land at 8 and 192, the trough clicks at 17 and 182.
    const auto clickAt = [](double fromLeft, bool inArrow) {
        // Captures by value, since the returned function is called long after clickAt has
        // returned.
        return [fromLeft, inArrow](QScrollBar* bar) {
            const int arrow = bar->height();
            const int x = inArrow ? (fromLeft < 0.5 ? arrow / 2 : bar->width() - arrow / 2)
                                  : (fromLeft < 0.5 ? arrow + 1 : bar->width() - arrow - 2);
            // The trough points lie right beside the arrows, where even a thumb close to the end,
            // as at 58 or 3, leaves some trough to hit.
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, bar->height() / 2));
        };
    };
    const auto rightArrow = clickAt(1, true);
    const auto leftArrow = clickAt(0, true);
    const auto troughRight = clickAt(1, false);
    const auto troughLeft = clickAt(0, false);
    const auto key = [](Qt::Key k) { return [k](QScrollBar* bar) { QTest::keyClick(bar, k); }; };
    struct Case {
        const char* name;
        int start;
        // Empty for the cases that check just what the dialog shows on opening.
        std::function<void(QScrollBar*)> move;
        const char* label;
    };
    // Steps that would pass an end stop there: 58 + 5 gives 60 and not 63, 3 - 5 and 4 - 5 give 1.
    const Case cases[] = {
        {"shortest", 1, nullptr, "1"},
        {"longest", 60, nullptr, "60"},
        {"right arrow", 7, rightArrow, "8"},
        {"left arrow", 7, leftArrow, "6"},
        {"left arrow at the start", 1, leftArrow, "1"},
        {"right arrow at the end", 60, rightArrow, "60"},
        {"trough right of the thumb", 7, troughRight, "12"},
        {"trough right, stops at the end", 58, troughRight, "60"},
        {"trough left, stops at the start", 3, troughLeft, "1"},
        {"right arrow key", 7, key(Qt::Key_Right), "8"},
        {"page down key", 7, key(Qt::Key_PageDown), "12"},
        {"page up key, stops at the start", 4, key(Qt::Key_PageUp), "1"},
    };
    for (const Case& c : cases) {
        // Must be set before the dialog is shown, because the bar takes its first value from it.
        SlideShowTime = c.start;
        Form4 dialog;
        // show() is not modal and returns at once, so this test needs no whileModal.
        dialog.show();
        EXPECT_EQ(dialog.HScroll1.min(), 1) << c.name;
        EXPECT_EQ(dialog.HScroll1.max(), 60) << c.name;
        EXPECT_EQ(dialog.HScroll1.smallChange(), 1) << c.name;
        EXPECT_EQ(dialog.HScroll1.largeChange(), 5) << c.name;
        EXPECT_EQ(dialog.Label2.caption(), std::to_string(c.start)) << c.name;
        if (c.move)
            c.move(static_cast<QScrollBar*>(dialog.HScroll1.widget()));
        EXPECT_EQ(dialog.Label2.caption(), c.label) << c.name;
        // Label and bar are checked apart, as a label that missed a change would otherwise go
        // unnoticed.
        EXPECT_EQ(std::to_string(dialog.HScroll1.value()), c.label) << c.name;
        dialog.close();
    }
}

// Hand-edited values the controls cannot take are shown as the nearest they can, and OK
// stores what the controls hold.
TEST_F(DialogsTest, ValuesTheControlsCannotTakeDoNotFailTheDialog)
{
    // The stored interval is 32 bits wide and the shown one 16: 100000 would not fit the latter,
    // so it has to be limited before it reaches the scroll bar.
    struct Case {
        const char* name;
        int32_t interval;
        std::array<int16_t, 4> flags;
        int16_t shownInterval;
        std::array<int16_t, 4> stored;
    };
    // Intervals are brought into 1 to 60. Of the flags, just 1 counts as checked: {2, -1, 1, 5}
    // shows one check and is stored as {0, 0, 1, 0}.
    const Case cases[] = {
        {"interval 0", 0, {1, 0, 1, 0}, 1, {1, 0, 1, 0}},
        {"interval 61", 61, {0, 1, 0, 1}, 60, {0, 1, 0, 1}},
        {"negative interval", -5, {1, 1, 1, 0}, 1, {1, 1, 1, 0}},
        {"huge interval", 100000, {0, 0, 0, 0}, 60, {0, 0, 0, 0}},
        {"flags other than 0 and 1", 10, {2, -1, 1, 5}, 10, {0, 0, 1, 0}},
    };
    // No program is started here, so the tables of grid sizes have to be filled by hand before
    // Form4 loads.
    FillLayoutTables();
    for (const Case& c : cases) {
        SlideShowTime = c.interval;
        EnvFlags = c.flags;
        // With no grid marked, no option is chosen, and OK then must not make one up: the flags
        // are still all False at the end.
        LayoutFlags.fill(False);
        Form4 dialog;
        dialog.load();
        EXPECT_EQ(dialog.HScroll1.value(), c.shownInterval) << c.name;
        EXPECT_EQ(dialog.Label2.caption(), std::to_string(c.shownInterval)) << c.name;
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(dialog.EnvOpt[i].value()) << c.name << ", no flag set, option " << i;
        // The dialog is loaded but not on screen; pressing OK still writes the controls' values to
        // the shared state.
        dialog.Command1.press();
        EXPECT_EQ(SlideShowTime, c.shownInterval) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(EnvFlags[i], c.stored[i]) << c.name << ", flag " << i;
        EXPECT_EQ(LayoutFlags, (std::array<int16_t, 6>{})) << c.name;
    }
}

// Only the grids whose window fits the screen can be chosen; the current one stays shown and is
// kept by OK even where it no longer fits.
TEST_F(DialogsTest, OnlyTheGridsThatFitTheScreenAreOffered)
{
    struct Case {
        const char* name;
        int width;
        int height;
        // One entry per option in caption order: 3, 6, 9, 12 and 24 images.
        std::array<bool, 5> enabled;
    };
    const Case cases[] = {
        {"640 x 480", 640, 480, {true, true, true, false, false}},
        {"800 x 600", 800, 600, {true, true, true, true, false}},
        {"1024 x 768", 1024, 768, {true, true, true, true, true}},
    };
    FillLayoutTables();
    for (const Case& c : cases) {
        // Has to precede load(), where the dialog decides which options to enable.
        SetScreenSizeForTesting(c.width, c.height);
        // Marks the grid of 24, which the first two screens are too small for: its option must be
        // chosen and disabled at once.
        LayoutFlags = {False, False, False, False, True, False};
        Form4 dialog;
        dialog.load();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(dialog.EnvOpt[i].enabled(), c.enabled[i]) << c.name << ", option " << i;
        EXPECT_TRUE(dialog.EnvOpt[4].value()) << c.name;
        dialog.Command1.press();
        EXPECT_EQ(LayoutFlags, (std::array<int16_t, 6>{False, False, False, False, True, False}))
            << c.name;
    }
}

// The dialogs belong to the main window, so that a window manager keeps them above it and out
// of the task bar; their caption bar keeps only the system menu and the close box. The slide
// show, shown while the main window is hidden, belongs to nobody.
TEST_F(DialogsTest, TheDialogsBelongToTheMainWindow)
{
    // `owned` separates the dialogs, which must have the main window as transient parent, from the
    // slide show, which must have none.
    struct Case {
        const char* name;
        std::function<void()> open;
        bool owned;
    };
    const Case cases[] = {
        {"directory dialog", [] { form1->Command1_Click(); }, true},
        {"settings dialog", [] { form1->MenuOptEnv_Click(); }, true},
        {"About box", [] { form1->MenuHelpVer_Click(); }, true},
        {"slide show", [] { form1->Command3_Click(); }, false},
    };
    startOnSecondPage();
    for (const Case& c : cases) {
        // The commands do not return until their window closes, and `act` closes none here:
        // whileModal does that after the checks.
        whileModal(c.open, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr) << c.name;
            ASSERT_NE(modal->windowHandle(), nullptr) << c.name;
            // The transient parent is what the window manager is told about ownership, so it is
            // checked on the native window and not on the widget.
            QWindow* owner = modal->windowHandle()->transientParent();
            if (c.owned) {
                EXPECT_EQ(owner, form1->widget()->windowHandle()) << c.name;
                EXPECT_EQ(modal->windowType(), Qt::Dialog) << c.name;
                const Qt::WindowFlags flags = modal->windowFlags();
                EXPECT_TRUE(flags & Qt::WindowSystemMenuHint) << c.name;
                EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << c.name;
                EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << c.name;
                EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << c.name;
            } else {
                EXPECT_EQ(owner, nullptr) << c.name;
                EXPECT_EQ(modal->windowType(), Qt::Window) << c.name;
            }
        });
        // Holds for the slide show too: the main window, hidden while it runs, has to be back once
        // it closes.
        EXPECT_TRUE(form1->visible()) << c.name;
    }
}

// The box has a button that Enter presses but none that Esc does. Esc is tried first, because the
// box must still be open to show that it ignored it.
TEST_F(DialogsTest, TheAboutBoxClosesOnEnterAndNotOnEsc)
{
    Screen::setMousePointer(MousePointer::Hourglass);
    Form2 about;
    // Both start with the wrong answer, so the test fails if `act` stops early and sets neither.
    bool openAfterEsc = false;
    bool openAfterEnter = true;
    whileModal([&] { about.showModal(); },
               [&] {
                   EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
                   EXPECT_TRUE(about.Command1.hasFocus());
                   pressKey(Qt::Key_Escape);
                   openAfterEsc = about.visible();
                   pressKey(Qt::Key_Return);
                   openAfterEnter = about.visible();
               });
    EXPECT_TRUE(openAfterEsc);
    EXPECT_FALSE(openAfterEnter);
    EXPECT_EQ(Screen::mousePointer(), MousePointer::Default);
}

// At the program's fonts the title and version lines stand at least a line of their font apart,
// above the upper rule, and the description breaks by the Japanese rules: no line starts with
// a closing mark, "ー" or a small kana, none ends with an opening bracket, and each fits its
// label.
TEST_F(DialogsTest, TheAboutBoxReadsWellAtTheProgramsFonts)
{
    Form2 about;
    about.load();
    const QFontMetrics title(about.Label1.widget()->font());
    // Font metrics are pixels and the form's positions twips, so the line height is converted
    // before they are compared.
    const int titleLine = title.height() * Screen::twipsPerPixelY();
    EXPECT_GE(about.Label2.top() - about.Label1.top(), titleLine);
    EXPECT_GE(about.Label1.top(), 0);
    EXPECT_LE(about.Label2.top() + titleLine, about.Line1.y1())
        << "the version ends above the rule";
    EXPECT_FALSE(about.Label1.widget()->geometry().intersects(about.Label2.widget()->geometry()));

    // The two labels, trimmed and joined, must give exactly this: a break may move, but no
    // character may be lost or doubled.
    const std::string sentence = "このプログラムは壁紙ファイルをイメージから選択することができます";
    std::string joined;
    // The room of 34 digits in the form's own font, equal to 17 full-width characters where those
    // are two digits wide.
    const int labelWidth = 34 * about.textWidth("9");
    for (const Label* line : {&about.Label3, &about.Label4}) {
        // UTF-32 makes one element one character, so front() and back() are whole characters to
        // look up.
        std::u32string text = QString::fromStdString(line->caption()).toStdU32String();
        // Captions may end in padding spaces, wide or narrow; they would hide the real last
        // character from the bracket check and add to the measured width.
        while (!text.empty() && (text.back() == U'　' || text.back() == U' '))
            text.pop_back();
        // front() and back() below need at least one character.
        ASSERT_FALSE(text.empty());
        constexpr std::u32string_view kNeverFirst =
            U"ー。、ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ）」』】";
        EXPECT_EQ(kNeverFirst.find(text.front()), std::u32string_view::npos)
            << line->caption() << " starts with a character that may not begin a line";
        EXPECT_EQ(std::u32string_view(U"（「『【").find(text.back()), std::u32string_view::npos)
            << line->caption() << " ends with an opening bracket";
        EXPECT_LE(about.textWidth(QString::fromStdU32String(text).toStdString()), labelWidth)
            << line->caption();
        EXPECT_EQ(line->width(), labelWidth) << "both lines as wide, at the same left edge";
        joined += QString::fromStdU32String(text).toStdString();
    }
    EXPECT_EQ(joined, sentence);
    EXPECT_EQ(about.Label3.left(), about.Label4.left());
}

// Each dialog measures "9" in its own font and takes its size and its lines' widths from it.
TEST_F(DialogsTest, TheDialogsLayThemselvesOutFromTheirOwnFont)
{
    // System metrics are pixels. Turned into twips, the frame counts twice in each direction and
    // the caption once in the height.
    const int frameX = GetSystemMetrics(SM_CXDLGFRAME) * Screen::twipsPerPixelX();
    const int frameY = GetSystemMetrics(SM_CYDLGFRAME) * Screen::twipsPerPixelY();
    const int caption = GetSystemMetrics(SM_CYCAPTION) * Screen::twipsPerPixelY();
    FillLayoutTables();

    Form2 about;
    about.load();
    Form3 directory;
    directory.load();
    Form4 settings;
    settings.load();
    // The width and height of a digit in the form's font are the units of all the rows below. They
    // come from the About box, so the two assertions after them make sure that the other dialogs
    // measure the same.
    const int W = about.textWidth("9");
    const int H = about.textHeight("9");
    ASSERT_GT(W, 0);
    ASSERT_GT(H, 0);
    ASSERT_EQ(directory.textWidth("9"), W);
    ASSERT_EQ(settings.textHeight("9"), H);

    // The title and the version line are each 13 bytes long: six full-width letters and a space,
    // or "Version 1.04 ". The place is worked out from 13 digits although both are drawn larger,
    // and an exact half rounds to the even number.
    const int centredAs13 = int(RoundHalfEven((about.width() - 13 * W) / 2.0));
    struct Row {
        const char* name;
        int actual;
        int expected;
    };
    // Text widths count Shift-JIS bytes, 2 for a full-width character and 1 for a half-width one:
    // 12 full-width characters and a space are 25. Check boxes and the frame add 2 for more than
    // their text.
    const Row rows[] = {
        {"About width", about.width(), 40 * W + 2 * frameX},
        {"About height", about.height(), 13 * H + caption + 2 * frameY},
        {"About Label3 (34 bytes)", about.Label3.width(), 34 * W},
        {"About Label4 (34 bytes)", about.Label4.width(), 34 * W},
        {"About Label5 (34 bytes less 4)", about.Label5.width(), 30 * W},
        {"About Label6", about.Label6.width(), ShiftJisLength(about.Label6.caption()) * W},
        {"About Label1 left (centred as 13 bytes)", about.Label1.left(), centredAs13},
        {"About Label2 left (centred as 13 bytes)", about.Label2.left(), centredAs13},
        {"About Image1 height", about.Image1.height(), 3 * H},
        {"directory width", directory.width(), 72 * W + 2 * frameX},
        {"directory height", directory.height(), 17 * H + caption + 2 * frameY},
        {"directory Label1 (17 bytes)", directory.Label1.width(), 17 * W},
        {"directory Label3 (13 bytes)", directory.Label3.width(), 13 * W},
        {"settings width", settings.width(), 40 * W + 2 * frameX},
        {"settings height", settings.height(), int(RoundHalfEven(20.5 * H)) + caption + 2 * frameY},
        {"settings Frame1 (15 bytes + 2)", settings.Frame1.width(), 17 * W},
        {"settings Label1 (17 bytes)", settings.Label1.width(), 17 * W},
        {"settings EnvChk(2) (24 bytes + 2)", settings.EnvChk[2].width(), 26 * W},
        {"settings EnvChk(3) (25 bytes + 2)", settings.EnvChk[3].width(), 27 * W},
        {"settings Label3 (15 bytes)", settings.Label3.width(), 15 * W},
        {"settings Combo1 as wide as HScroll1", settings.Combo1.width(), 27 * W},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
    // The placement's list keeps the height its font gives it, below its label and inside the
    // dialog with a line of margin.
    EXPECT_GE(settings.Combo1.top(), settings.Label3.top() + settings.Label3.height());
    // One line of margin is kept at the bottom; the 15 allows that much slack for rounding.
    EXPECT_LE(settings.Combo1.top() + settings.Combo1.height(), settings.scaleHeight() - H + 15);
    EXPECT_GE(settings.Combo1.height(), H);
    // The title and version are drawn in a larger font than the one W comes from: they are
    // never cut to 13 digits.
    for (const Label* title : {&about.Label1, &about.Label2}) {
        EXPECT_GE(title->width(), 13 * W) << title->caption();
        // The size hint is the width the text needs in the font it is drawn in, in pixels like the
        // widget's own width.
        const int drawn = static_cast<const QWidget*>(title->widget())->sizeHint().width();
        EXPECT_GE(title->widget()->width(), drawn) << title->caption();
    }
    EXPECT_EQ(about.Label1.caption(), "ＭＵＲＡＬＯ ");
    EXPECT_EQ(about.Label2.caption(), "Version 1.04 ");
    EXPECT_FALSE(about.Image1.picture().isEmpty());
}

// The file-type list: it opens on the setting, refreshes the file list at once, and only OK
// keeps the choice, which the next rebuild lists.
TEST_F(DialogsTest, TheFileTypeListRefreshesTheFilesAndOnlyOkKeepsIt)
{
    startOnSecondPage();
    // The contents are no real pictures: the list goes by the name's ending. The .TXT file must
    // stay out under both settings, so 30 + 2 = 32.
    std::ofstream(pictureDirectory() / "EXTRA.PNG") << "png by name";
    std::ofstream(pictureDirectory() / "EXTRA.SVG") << "svg by name";
    std::ofstream(pictureDirectory() / "EXTRA.TXT") << "text";
    withDirectoryDialog([&](Form3& dialog) {
        ASSERT_EQ(dialog.Combo1.listCount(), 2);
        EXPECT_EQ(dialog.Combo1.list(0), "ビットマップ (*.bmp)");
        EXPECT_EQ(dialog.Combo1.list(1),
                  "すべての画像 (*.bmp;*.dib;*.jpg;*.jpeg;*.jpe;*.png;*.webp;*.jxl;*.avif;"
                  "*.heic;*.heif;*.svg;*.svgz;*.gif;*.tif;*.tiff)");
        // Index 0 stands for bitmaps and 1 for all pictures, and the dialog opens on the one in
        // FileType.
        EXPECT_EQ(dialog.Combo1.listIndex(), 0);
        EXPECT_EQ(dialog.File1.listCount(), 30);
        // Choosing an entry refreshes the file list at once, while FileType waits for OK.
        dialog.Combo1.setListIndex(1);
        EXPECT_EQ(dialog.File1.listCount(), 32);
        // The list is sorted by name, so the EXTRA files come before P001.BMP.
        EXPECT_EQ(dialog.File1.list(0), "EXTRA.PNG");
        EXPECT_EQ(dialog.File1.list(1), "EXTRA.SVG");
        dialog.Command2.press();
    });
    // Cancel must drop the choice for the setting and for the main window's list alike.
    EXPECT_EQ(FileType, FileTypeBitmaps);
    EXPECT_EQ(FileCount, 30);

    withDirectoryDialog([&](Form3& dialog) {
        EXPECT_EQ(dialog.Combo1.listIndex(), 0) << "Cancel forgot the choice";
        dialog.Combo1.setListIndex(1);
        dialog.Command1.press();
    });
    EXPECT_EQ(FileType, FileTypeAllPictures);
    EXPECT_EQ(FileCount, 32);
    EXPECT_EQ(FileList[1], "EXTRA.PNG");

    // A third opening checks the way back: from all pictures to bitmaps, 32 files to 30.
    withDirectoryDialog([&](Form3& dialog) {
        EXPECT_EQ(dialog.Combo1.listIndex(), 1);
        EXPECT_EQ(dialog.File1.listCount(), 32);
        dialog.Combo1.setListIndex(0);
        EXPECT_EQ(dialog.File1.listCount(), 30);
        dialog.Command1.press();
    });
    EXPECT_EQ(FileType, FileTypeBitmaps);
    EXPECT_EQ(FileCount, 30);
}

// Tab goes from the drive list to the file-type list; the label's access key moves the focus
// there too. The list stands above the file list, as wide, at its left.
TEST_F(DialogsTest, TheFileTypeListComesAfterTheDriveListAndStandsAboveTheFiles)
{
    startOnSecondPage();
    withDirectoryDialog([&](Form3& dialog) {
        dialog.Drive1.setFocus();
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(dialog.Combo1.hasFocus());
        // Takes the focus away first; it is already on the list after Tab, and the access key
        // would have nothing to prove.
        dialog.Command1.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(dialog.Combo1.hasFocus());
        EXPECT_EQ(dialog.Combo1.left(), dialog.File1.left());
        EXPECT_EQ(dialog.Combo1.width(), dialog.File1.width());
        EXPECT_EQ(dialog.Label4.left(), dialog.File1.left());
        EXPECT_LT(dialog.Label4.top(), dialog.Combo1.top());
        // The edges may touch but not overlap, since the lists would then cover each other.
        EXPECT_LE(dialog.Combo1.top() + dialog.Combo1.height(), dialog.File1.top());
        dialog.Command2.press();
    });
}

// In an open drop-down list Esc closes the list, not the dialog, and Enter chooses the
// highlighted entry without pressing a button; the next Esc presses Cancel as ever.
TEST_F(DialogsTest, EscAndEnterInAnOpenListBelongToTheList)
{
    startOnSecondPage();
    fs::create_directories(root_ / "ddrive");
    ASSERT_TRUE(EnsureWindowsDirectory());
    // Gives the drive list a second entry, so that Enter has something other than the current
    // drive to choose.
    fs::create_directory_symlink(root_ / "ddrive", fs::path(DosDevicesPath()) / "d:");
    const struct {
        const char* name;
        // Returns the common base by reference, so that one loop handles both lists. The lambdas
        // spell out Control& because a deduced return type would be a copy.
        std::function<Control&(Form3&)> list;
        std::function<int(Form3&)> chosen;
    } lists[] = {
        {"drive list", [](Form3& d) -> Control& { return d.Drive1; },
         [](Form3& d) { return int(static_cast<QComboBox*>(d.Drive1.widget())->currentIndex()); }},
        {"file-type list", [](Form3& d) -> Control& { return d.Combo1; },
         [](Form3& d) { return d.Combo1.listIndex(); }},
    };
    for (const auto& c : lists) {
        int buttonClicks = 0;
        bool closedByEsc = false;
        withDirectoryDialog([&](Form3& dialog) {
            // Replaces the handler of OK with a counter: an Enter that leaked through to the
            // button would be counted instead of closing the dialog.
            dialog.Command1.Click = [&] { ++buttonClicks; };
            auto* combo = static_cast<QComboBox*>(c.list(dialog).widget());
            c.list(dialog).setFocus();
            const int before = c.chosen(dialog);
            // Esc goes first, as it must leave the choice alone; Enter then changes it once.
            const std::pair<Qt::Key, const char*> keys[] = {{Qt::Key_Escape, "Esc"},
                                                            {Qt::Key_Return, "Enter"}};
            for (const auto& [key, keyName] : keys) {
                // Alt+Down opens the list in both rounds, so the first round must really have
                // closed it.
                QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
                ASSERT_NE(QApplication::activePopupWidget(), nullptr) << c.name;
                // An open list has its own focus widget, and keys sent to the closed combo box
                // would miss it.
                QWidget* inList = QApplication::focusWidget();
                // Moves the highlight off the current entry; Enter on the same entry would leave
                // the index equal to `before`.
                if (key == Qt::Key_Return)
                    QTest::keyClick(inList, Qt::Key_Down);
                QTest::keyClick(inList, key);
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.name << " " << keyName;
                EXPECT_TRUE(dialog.visible()) << c.name << ": the dialog stays open on " << keyName;
            }
            EXPECT_NE(c.chosen(dialog), before) << c.name << ": Enter chose the entry";
            EXPECT_EQ(buttonClicks, 0) << c.name << ": Enter pressed no button";
            // With the list closed, the same key now belongs to the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Noted inside `act`, because whileModal would close a dialog that had stayed open and
            // hide the failure.
            closedByEsc = !dialog.visible();
        });
        EXPECT_TRUE(closedByEsc) << c.name << ": the second Esc presses Cancel";
    }
}

// The closed file-type list shows its entry whole within its own width; the open list and the
// entry's tooltip show the patterns as well.
TEST_F(DialogsTest, TheClosedFileTypeListShowsItsEntryWhole)
{
    startOnSecondPage();
    withDirectoryDialog([&](Form3& dialog) {
        auto* combo = static_cast<QComboBox*>(dialog.Combo1.widget());
        // The closed list shows the entry without its patterns: "ビットマップ (*.bmp)" appears as
        // "ビットマップ".
        const char* const shown[] = {"ビットマップ", "すべての画像"};
        for (int i = 0; i < 2; ++i) {
            dialog.Combo1.setListIndex(i);
            EXPECT_EQ(dialog.Combo1.shownText(), shown[i]);
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            // The field the style leaves for the text, without frame and arrow. The whole combo
            // box is wider, so its own width would prove too little.
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(QString::fromStdString(shown[i])),
                      field.width())
                << shown[i];
            // The tooltip keeps the full entry, patterns included, which the closed list leaves
            // out.
            EXPECT_EQ(combo->itemData(i, Qt::ToolTipRole).toString().toStdString(),
                      dialog.Combo1.list(i));
            // Searched without the closing bracket, because "(*.bmp" begins the patterns of both
            // entries while "(*.bmp)" is in the first alone.
            EXPECT_NE(dialog.Combo1.list(i).find("(*.bmp"), std::string::npos);
        }
        dialog.Command2.press();
    });
}
