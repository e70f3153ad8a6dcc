// The main window as it is made: captions, menus, keyboard order, a frame that keeps its size.

#include "tests/app/program_fixture.h"

#include "platform/forms/application.h"
#include "ui/form1.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

class MainWindowTest : public ProgramFixture {
protected:
    void startOn(int pictures)
    {
        writePictures(pictures);
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) + "\nImageValue= 1\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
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
    const std::pair<const Menu*, const char*> menus[] = {
        {&f.MenuKey, "操作(&K)"},       {&f.MenuKeyRef, "参照(&B)..."},
        {&f.MenuKeySld, "ｽﾗｲﾄﾞｼｮｰ(&S)"}, {&f.MenuKeySep001, "-"},
        {&f.MenuKeyExit, "終了(&X)"},    {&f.MenuOpt, "ｵﾌﾟｼｮﾝ(&O)"},
        {&f.MenuOptEnv, "環境設定(&E)..."}, {&f.MenuHelp, "ﾍﾙﾌﾟ(&H)"},
        {&f.MenuHelpVer, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."},
    };
    for (const auto& [menu, caption] : menus)
        EXPECT_EQ(menu->caption(), caption);
}

TEST_F(MainWindowTest, TheUserCannotResizeTheWindow)
{
    startOn(1);
    QWidget* window = form1->widget();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, TabFromTheExitButtonSkipsTheDisabledOptionButtons)
{
    startOn(0);
    form1->Command2.setFocus();
    ASSERT_TRUE(form1->Command2.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(form1->HScroll1.hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(form1->Command3.hasFocus());
}

TEST_F(MainWindowTest, TabWalksCommand1Command2TheOptionButtonsTheScrollBarAndCommand3)
{
    startOn(2);
    ASSERT_TRUE(form1->Command1.hasFocus());
    const Control* expected[] = {&form1->Command2, &form1->Opt[0], &form1->Opt[1], &form1->HScroll1,
                                 &form1->Command3, &form1->Command1};
    for (const Control* control : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(control->hasFocus()) << "focus is on " << QApplication::focusWidget()->metaObject()->className();
    }
}

} // namespace
