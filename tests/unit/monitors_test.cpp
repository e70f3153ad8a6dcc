// The order the monitors are numbered in, the bounding box, and which one is primary.

#include "platform/desktop/monitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Table-driven checks of how a monitor list is put in order, reduced to its bounding box and
// searched for its primary. Each row's list is ordered first, and the names and the box are then
// read from that same list, so entries dropped by the ordering count in neither. The later tests
// build their own short lists for the primary.
struct OrderCase {
    const char* name;
    std::vector<Monitor> given;
    std::vector<std::string> ordered;
    PixelRect box;
};

// Rectangles are left, top, width, height. In the second row the bottoms are -200 + 1920 = 1720
// and 300 + 1080 = 1380, so the box is 1720 + 200 = 1920 high.
const OrderCase kOrderCases[] = {
    {"SideBySideGivenRightFirst",
     {{"R", {1920, 0, 1920, 1080}, false}, {"L", {0, 0, 1920, 1080}, true}},
     {"L", "R"},
     {0, 0, 3840, 1080}},
    {"SideBySideTheRightOneHigherStillSecond",
     {{"R", {1920, -200, 1080, 1920}, false}, {"L", {0, 300, 1920, 1080}, false}},
     {"L", "R"},
     {0, -200, 3000, 1920}},
    {"StackedTopFirst",
     {{"LOW", {0, 1080, 1920, 1080}, false}, {"HIGH", {0, 0, 1920, 1080}, false}},
     {"HIGH", "LOW"},
     {0, 0, 1920, 2160}},
    {"MirrorCountsOnce",
     {{"A", {0, 0, 800, 600}, false}, {"A-MIRROR", {0, 0, 800, 600}, true}},
     {"A"},
     {0, 0, 800, 600}},
    {"EmptyRectangleIsNoMonitor",
     {{"OFF", {0, 0, 0, 600}, false}, {"ON", {10, 0, 800, 600}, false}},
     {"ON"},
     {10, 0, 800, 600}},
    {"None", {}, {}, {}},
};

TEST(MonitorsTest, OrderLeftToRightThenTopToBottom)
{
    for (const OrderCase& row : kOrderCases) {
        // A copy, because OrderMonitors reorders and shortens the list in place and the table is
        // const.
        std::vector<Monitor> monitors = row.given;
        OrderMonitors(monitors);
        std::vector<std::string> names;
        for (const Monitor& monitor : monitors)
            names.push_back(monitor.name);
        EXPECT_EQ(names, row.ordered) << row.name;
        EXPECT_EQ(BoundingBox(monitors), row.box) << row.name;
    }
}

TEST(MonitorsTest, AMirrorMarkedPrimaryMakesItsTwinPrimary)
{
    std::vector<Monitor> monitors = {{"B", {800, 0, 800, 600}, false},
                                     {"A", {0, 0, 800, 600}, false},
                                     {"A-MIRROR", {0, 0, 800, 600}, true}};
    OrderMonitors(monitors);
    // A and A-MIRROR share one rectangle, so three entries become two.
    ASSERT_EQ(monitors.size(), 2u);
    ASSERT_NE(PrimaryMonitor(monitors), nullptr);
    EXPECT_EQ(PrimaryMonitor(monitors)->name, "A");
}

TEST(MonitorsTest, WithoutAPrimaryTheFirstServes)
{
    const std::vector<Monitor> monitors = {{"A", {0, 0, 8, 6}, false}, {"B", {8, 0, 8, 6}, false}};
    ASSERT_NE(PrimaryMonitor(monitors), nullptr);
    EXPECT_EQ(PrimaryMonitor(monitors)->name, "A");
    // An empty list has no first monitor to fall back on, so callers must expect null.
    EXPECT_EQ(PrimaryMonitor(std::vector<Monitor>{}), nullptr);
}

}  // namespace
