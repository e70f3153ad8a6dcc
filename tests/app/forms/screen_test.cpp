// The screen: the mouse pointer and the size in twips.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/screen.h"

#include <gtest/gtest.h>

#include <QCursor>

#include <vector>

namespace {

// Each case replays its pointer calls from the default and then compares two things: the setting
// that reads back and Qt's override cursor. Qt keeps override cursors on a stack, one push for
// each set, so a second hourglass must not push again, or the single default after it would leave
// a wait cursor showing.
TEST_F(FormsTest, MousePointerIsOneSettingNotAStack)
{
    const struct {
        const char* name;
        std::vector<MousePointer> calls;
        bool hourglassShown;
    } cases[] = {
        {"hourglass", {MousePointer::Hourglass}, true},
        {"hourglass twice, default once",
         {MousePointer::Hourglass, MousePointer::Hourglass, MousePointer::Default},
         false},
        {"default before hourglass", {MousePointer::Default, MousePointer::Hourglass}, true},
        {"default alone", {MousePointer::Default}, false},
    };
    for (const auto& c : cases) {
        // The override cursor belongs to the whole application, so each case starts from a known
        // default.
        Screen::setMousePointer(MousePointer::Default);
        for (MousePointer p : c.calls)
            Screen::setMousePointer(p);
        EXPECT_EQ(Screen::mousePointer(), c.calls.back()) << c.name;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        EXPECT_EQ(cursor != nullptr, c.hourglassShown) << c.name;
        if (cursor != nullptr) {
            EXPECT_EQ(cursor->shape(), Qt::WaitCursor) << c.name;
        }
        Screen::setMousePointer(MousePointer::Default);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr)
            << c.name << ": one default clears it";
    }
}

TEST_F(FormsTest, ScreenSizeIsInTwips)
{
    // At 15 twips a pixel, 640 by 480 pixels are 9600 by 7200 twips.
    SetScreenSizeForTesting(640, 480);
    EXPECT_EQ(Screen::width(), 9600);
    EXPECT_EQ(Screen::height(), 7200);
    // Zero by zero takes the test size away, and the real primary screen is measured again.
    SetScreenSizeForTesting(0, 0);
    const QSize real = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(Screen::width(), real.width() * 15);
    EXPECT_EQ(Screen::height(), real.height() * 15);
}

}  // namespace
