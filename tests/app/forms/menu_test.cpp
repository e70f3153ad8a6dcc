// Menus of a form's menu bar.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/menu.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

namespace {

// Builds menus on a form and checks them through the Qt menu bar and actions behind them, then
// opens one by its access key. A Menu made on a form lands in the bar, one made on another Menu
// becomes its item, in order of creation.
TEST_F(FormsTest, MenusCarryCaptionsSeparatorsAndClicks)
{
    Form form;
    Menu top(form, "操作(&K)");
    Menu browse(top, "参照(&B)...");
    Menu separator(top, "-");
    Menu quit(top, "終了(&X)");
    int browseClicks = 0, quitClicks = 0;
    browse.Click = [&] { ++browseClicks; };
    quit.Click = [&] { ++quitClicks; };

    const auto* bar = form.widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("操作(&K)"));
    const QList<QAction*> items = top.menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isSeparator());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(separator.caption(), "-");
    EXPECT_EQ(quit.caption(), "終了(&X)");

    // Click must be reached both from the Qt action and from the menu's own trigger().
    items[2]->trigger();
    browse.trigger();
    EXPECT_EQ(quitClicks, 1);
    EXPECT_EQ(browseClicks, 1);
}

TEST_F(FormsTest, AltAndTheAccessKeyOpenTheMenu)
{
    Form form;
    form.move(0, 0, 6000, 3000);
    Menu top(form, "操作(&K)");
    Menu item(top, "参照(&B)...");
    // pressKey() needs a widget that has the focus, and the button provides it.
    CommandButton button(form);
    button.setTabIndex(0);
    showActive(form);
    pressKey(Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return top.menu()->isVisible(); }));
    top.menu()->close();
}

}  // namespace
