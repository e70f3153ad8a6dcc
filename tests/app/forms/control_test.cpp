// The geometry, visibility and enabled state every control has.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/twips.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Moves one button through a table of twip rectangles and compares its widget's pixel rectangle,
// then hides and disables another. At 15 twips a pixel each of the four values is converted by
// itself, while left() and width() must still return the twips that were given.
struct ControlGeometryCase {
    const char* name;
    int left, top, width, height;
    QRect pixels;
};

TEST_F(FormsTest, ControlGeometryRoundsEachValue)
{
    // In the third row -22 twips are -1.47 pixels and become -1, while sizes of -20 and -1 pixels
    // both become 0.
    const ControlGeometryCase cases[] = {
        {"slot picture", 240, 420, 1515, 975, QRect(16, 28, 101, 65)},
        {"main window scroll bar", 120, 6660, 10755, 270, QRect(8, 444, 717, 18)},
        {"negative size is empty", -22, 0, -300, -15, QRect(-1, 0, 0, 0)},
        {"far beyond saturates", INT_MAX, INT_MIN, INT_MAX, 15,
         QRect(kMaxPixelCoordinate, -kMaxPixelCoordinate - 1, kMaxPixelCoordinate, 1)},
    };
    Form form;
    CommandButton button(form);
    for (const ControlGeometryCase& c : cases) {
        button.move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(button.widget()->geometry(), c.pixels) << c.name;
        EXPECT_EQ(button.left(), c.left) << c.name;
        EXPECT_EQ(button.width(), c.width) << c.name;
    }
}

TEST_F(FormsTest, VisibilityAndEnabledAreTheControlsOwn)
{
    Form form;
    CommandButton button(form);
    EXPECT_TRUE(button.visible()) << "a new control is visible on a hidden form";
    EXPECT_TRUE(button.enabled());
    button.setVisible(false);
    button.setEnabled(false);
    EXPECT_FALSE(button.visible());
    EXPECT_FALSE(button.enabled());
    EXPECT_FALSE(button.widget()->isEnabled());
}

}  // namespace
