// The main window as it is made: captions, menus, keyboard order, a frame that keeps its size.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/application.h"
#include "ui/form1.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

// Starts the program with layout 1, which has six slots, and checks form1 by its captions, its
// fixed frame and the path of the keyboard focus. The number of pictures given to startOn decides
// how many option buttons the keys can reach, since those of empty slots are disabled.
class MainWindowTest : public ProgramFixture {
protected:
    void startOn(int pictures)
    {
        writePictures(pictures);
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 1\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
        // In Qt a widget has the keyboard focus only while its window is active, so the window is
        // activated and the events run before a test asks for the focus.
        form1->widget()->activateWindow();
        DoEvents();
    }
};

TEST_F(MainWindowTest, CaptionsAndMenusAreTheProgramsOwn)
{
    startOn(1);
    Form1& f = *form1;
    EXPECT_EQ(f.caption(), "ＭＵＲＡＬＯ");
    EXPECT_EQ(f.Command1.caption(), "参照");
    EXPECT_EQ(f.Command3.caption(), "ｽﾗｲﾄﾞｼｮｰ");
    EXPECT_EQ(f.Command2.caption(), "終了");
    // Captions keep their & signs, which mark the access keys; a single hyphen is the separator.
    const std::pair<const Menu*, const char*> menus[] = {
        {&f.MenuKey, "操作(&K)"},
        {&f.MenuKeyRef, "参照(&B)..."},
        {&f.MenuKeySld, "ｽﾗｲﾄﾞｼｮｰ(&S)"},
        {&f.MenuKeySep001, "-"},
        {&f.MenuKeyExit, "終了(&X)"},
        {&f.MenuOpt, "ｵﾌﾟｼｮﾝ(&O)"},
        {&f.MenuOptEnv, "環境設定(&E)..."},
        {&f.MenuHelp, "ﾍﾙﾌﾟ(&H)"},
        {&f.MenuHelpVer, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."},
    };
    for (const auto& [menu, caption] : menus)
        EXPECT_EQ(menu->caption(), caption);
}

TEST_F(MainWindowTest, TheUserCannotResizeTheWindow)
{
    startOn(1);
    QWidget* window = form1->widget();
    // Equal limits leave one possible size.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, TabFromTheExitButtonSkipsTheDisabledOptionButtons)
{
    // With no pictures no option button is enabled, so the scroll bar is the next stop after
    // Command2.
    startOn(0);
    form1->Command2.setFocus();
    ASSERT_TRUE(form1->Command2.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(form1->HScroll1.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(form1->Command3.hasFocus());
}

// The option buttons are one stop, entered at the first one while none is on.
TEST_F(MainWindowTest, TabWalksCommand1Command2TheOptionButtonsTheScrollBarAndCommand3)
{
    startOn(2);
    ASSERT_TRUE(form1->Command1.hasFocus());
    // Command1 stands at the end to show that the order closes into a ring.
    const Control* expected[] = {&form1->Command2, &form1->Opt[0], &form1->HScroll1,
                                 &form1->Command3, &form1->Command1};
    for (const Control* control : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(control->hasFocus())
            << "focus is on " << QApplication::focusWidget()->metaObject()->className();
    }
}

// Down and Up choose the next or previous filled slot, wrapping past the empty ones, and each
// choice is applied; Tab leaves the group in one step and Shift+Tab comes back to the choice.
TEST_F(MainWindowTest, TheArrowKeysChooseTheNeighbouringWallpaper)
{
    startOn(4);
    ASSERT_EQ(GridCols * GridRows, 6);
    // Looks up the focused widget at each call, because the focus moves between calls.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_TRUE(form1->Opt[0].hasFocus());
    ASSERT_EQ(SelectedNo, 0) << "entering the group chooses nothing";

    struct Step {
        const char* name;
        Qt::Key key;
        int slot;
    };
    // Each step goes on from the slot the one before it reached: 0, 1, 2, 3, then 0, 3, 2. Slots 4
    // and 5 are empty, so Down from 3 passes them to 0 and Up from 0 passes them to 3.
    const Step steps[] = {
        {"Down from the first slot", Qt::Key_Down, 1},
        {"Right as Down", Qt::Key_Right, 2},
        {"Down to the last filled slot", Qt::Key_Down, 3},
        {"Down past the empty slots wraps to the first", Qt::Key_Down, 0},
        {"Up from the first wraps to the last filled slot", Qt::Key_Up, 3},
        {"Left as Up", Qt::Key_Left, 2},
    };
    std::size_t applied = RecordedWallpapers().size();
    for (const Step& step : steps) {
        press(step.key);
        EXPECT_TRUE(form1->Opt[step.slot].hasFocus()) << step.name;
        EXPECT_TRUE(form1->Opt[step.slot].value()) << step.name;
        EXPECT_EQ(SelectedNo, step.slot + 1) << step.name;
        // The expected count rises by one per step, so a key that applied nothing, or applied
        // twice, fails.
        ASSERT_EQ(RecordedWallpapers().size(), ++applied) << step.name;
        EXPECT_EQ(SelectedPath, DataPath + form1->Opt[step.slot].caption()) << step.name;
    }

    press(Qt::Key_Tab);
    EXPECT_TRUE(form1->HScroll1.hasFocus()) << "Tab leaves the group in one step";
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(form1->Opt[2].hasFocus()) << "Shift+Tab enters it at the chosen slot";
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(form1->Command2.hasFocus());
    // The last arrow key chose slot 2, which is file 2 + 1 = 3.
    EXPECT_EQ(SelectedNo, 3) << "Tab chooses nothing";
}

}  // namespace
