/*
 * Checks that GetVersion reports Windows 3.10 by default, that a test can replace the value, and
 * that setting zero restores it.
 */
#include "platform/version.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>

namespace {

TEST(GetVersionTest, ReportsWindows310UnlessTheSeamSaysOtherwise)
{
    EXPECT_EQ(GetVersion(), 0x0A03) << "major 3 in the low byte, minor 10 in the high byte";
    SetVersionForTesting(0x5F03);
    EXPECT_EQ(GetVersion(), 0x5F03);
    SetVersionForTesting(0);
    EXPECT_EQ(GetVersion(), 0x0A03);
}

}  // namespace
