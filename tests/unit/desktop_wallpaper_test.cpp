// The per-monitor wallpaper calls through the recording backend, on monitors the test sets:
// the monitors as the calls give them, a picture for one monitor while the others keep theirs
// (remembered in a file, so also in a later run), and what is refused.

#include "platform/desktop_wallpaper.h"

#include "platform/desktop/desktop_seams.h"
#include "platform/winapi.h"

#include "bmp_fixtures.h"
#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pictures = std::vector<std::pair<std::string, std::string>>;

// Swaps the real desktop for a recording backend and two made-up monitors, and puts three small
// pictures on drive P:. The tests then read back what the wallpaper calls handed over, through
// RecordedWallpapers, and what they saved, through readFile.
class DesktopWallpaperTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        for (const char* name : {"SEA", "SKY", "SUN"}) {
            bmpfix::BmpFixture picture = bmpfix::MakeBmp({name}, 4, 3);
            writeFile(std::string("pics/") + name + ".BMP",
                      std::string(picture.bytes.begin(), picture.bytes.end()));
        }
        // P: stands for the pics directory, so the tests pass P:\SEA.BMP while the backend is
        // expected to record the Linux path of pics/SEA.BMP.
        makeDrive('p', "pics");
        UseRecordingWallpaperBackendForTesting(true);
        FailWallpaperForTesting(false);
        // A monitor is given by left, top, width and height. The second one is awkward on purpose:
        // its top is negative, and its name holds a space and an equals sign, which matter once
        // the name becomes a key in the file.
        SetMonitorsForTesting(std::vector<Monitor>{{"DP-1", {0, 0, 1920, 1080}, true},
                                                   {"HDMI 2=TV", {1920, -120, 1280, 1024}, false}});
    }

    void TearDown() override
    {
        // These switches are set through free functions and not held by the fixture, so they are
        // put back here; otherwise the next test would start with this one's monitors or failure.
        SetMonitorsForTesting(std::nullopt);
        UseRecordingWallpaperBackendForTesting(false);
        FailWallpaperForTesting(false);
        PlatformFixture::TearDown();
    }

    static std::string wallpaperOf(const char* monitor)
    {
        // The filler text shows up in the comparison if the call reports success without writing
        // to the buffer.
        char buffer[256] = "untouched";
        return GetWallpaper(monitor, buffer, sizeof buffer) ? buffer : "(failed)";
    }

    Pictures pictures(const char* first, const char* second) const
    {
        // Same order as the monitors in SetUp, because comparing two vectors also compares the
        // order of their elements.
        return {{"DP-1", path(first)}, {"HDMI 2=TV", path(second)}};
    }
};

TEST_F(DesktopWallpaperTest, GivesEachMonitorItsPathAndRectangle)
{
    // Starts at a wrong value so that a call which succeeds without setting the count is noticed.
    uint32_t count = 99;
    ASSERT_TRUE(GetMonitorDevicePathCount(&count));
    EXPECT_EQ(count, 2u);
    char name[16] = "untouched";
    ASSERT_TRUE(GetMonitorDevicePathAt(1, name, sizeof name));
    EXPECT_STREQ(name, "HDMI 2=TV");
    RECT rect{};
    ASSERT_TRUE(GetMonitorRECT(name, &rect));
    EXPECT_EQ(rect.left, 1920);
    EXPECT_EQ(rect.top, -120);
    // Right and bottom are sums, not sizes: 1920 + 1280 = 3200 and -120 + 1024 = 904.
    EXPECT_EQ(rect.right, 3200);
    EXPECT_EQ(rect.bottom, 904);

    // Indexes start at 0, so 2 is the first one past the end. The refusal also empties the buffer,
    // which still held the name from the call above.
    EXPECT_FALSE(GetMonitorDevicePathAt(2, name, sizeof name)) << "there is no third monitor";
    EXPECT_STREQ(name, "");
    // The name has 9 characters and needs 10 bytes with its terminator, so this buffer is one byte
    // short. The caller gets an empty string, not a shortened name that would match no monitor.
    char small[9] = "untouch";
    EXPECT_FALSE(GetMonitorDevicePathAt(1, small, sizeof small)) << "a name cut short";
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(GetMonitorRECT("DP-9", &rect));
}

// The walk over all monitors at once agrees with the calls one monitor at a time.
TEST_F(DesktopWallpaperTest, GivesEveryMonitorAtOnceInTheCallsOrder)
{
    const std::vector<MonitorDevice> devices = DesktopMonitorDevices();
    uint32_t count = 0;
    ASSERT_TRUE(GetMonitorDevicePathCount(&count));
    ASSERT_EQ(devices.size(), 2u);
    ASSERT_EQ(count, 2u);
    for (uint32_t index = 0; index < count; ++index) {
        char name[16] = "";
        RECT rect{};
        ASSERT_TRUE(GetMonitorDevicePathAt(index, name, sizeof name));
        ASSERT_TRUE(GetMonitorRECT(name, &rect));
        EXPECT_EQ(devices[index].devicePath, name);
        EXPECT_EQ(devices[index].rect.left, rect.left) << name;
        EXPECT_EQ(devices[index].rect.top, rect.top) << name;
        EXPECT_EQ(devices[index].rect.right, rect.right) << name;
        EXPECT_EQ(devices[index].rect.bottom, rect.bottom) << name;
    }
    EXPECT_EQ(devices[1].devicePath, "HDMI 2=TV");
    EXPECT_EQ(devices[1].rect.right, 3200);

    SetMonitorsForTesting(std::vector<Monitor>{});
    EXPECT_TRUE(DesktopMonitorDevices().empty());
}

TEST_F(DesktopWallpaperTest, OneMonitorGetsThePictureAndTheOthersKeepTheirs)
{
    // The system-wide call sets the common picture. It is recorded with an empty monitor name and
    // shows on both monitors.
    ASSERT_EQ(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, "P:\\SEA.BMP", 0), 1);
    ASSERT_TRUE(SetWallpaper("HDMI 2=TV", "P:\\SKY.BMP"));
    ASSERT_EQ(RecordedWallpapers().size(), 2u);
    EXPECT_EQ(RecordedWallpapers()[0].monitor, "");
    EXPECT_EQ(RecordedWallpapers()[0].monitorPictures, pictures("pics/SEA.BMP", "pics/SEA.BMP"));
    EXPECT_EQ(RecordedWallpapers()[1].monitor, "HDMI 2=TV");
    EXPECT_EQ(RecordedWallpapers()[1].linuxPath, path("pics/SKY.BMP"));
    EXPECT_EQ(RecordedWallpapers()[1].monitorPictures, pictures("pics/SEA.BMP", "pics/SKY.BMP"));

    ASSERT_TRUE(SetWallpaper("DP-1", "P:\\SUN.BMP"));
    EXPECT_EQ(RecordedWallpapers()[2].monitorPictures, pictures("pics/SUN.BMP", "pics/SKY.BMP"));
    EXPECT_EQ(wallpaperOf("DP-1"), "P:\\SUN.BMP");
    EXPECT_EQ(wallpaperOf("HDMI 2=TV"), "P:\\SKY.BMP");
    // A null monitor asks for the common picture, which is still SEA although both monitors now
    // have a picture of their own.
    EXPECT_EQ(wallpaperOf(nullptr), "P:\\SEA.BMP");
    EXPECT_EQ(wallpaperOf("DP-9"), "P:\\SEA.BMP") << "a monitor of its own shows the common one";
}

// Nothing is held in memory: the file is what a later run reads, names kept as one key each.
TEST_F(DesktopWallpaperTest, WhatEachMonitorShowsIsKeptForALaterRun)
{
    ASSERT_TRUE(SetWallpaper(nullptr, "P:\\SEA.BMP"));
    ASSERT_TRUE(SetWallpaper("HDMI 2=TV", "P:\\SKY.BMP"));
    const std::string kept = readFile("windir/MONITORS.INI");
    EXPECT_NE(kept.find("[Desktop]\nWallpaper=P:\\SEA.BMP\n"), std::string::npos) << kept;
    // The space becomes %20 and the equals sign %3D; left as it is, the equals sign would end the
    // key at "HDMI 2". The key follows the section line directly, with no entry for DP-1 before
    // it.
    EXPECT_NE(kept.find("[Monitors]\nHDMI%202%3DTV=P:\\SKY.BMP\n"), std::string::npos) << kept;

    // An empty name means the same as null here: the common picture is set and the monitors' own
    // ones are given up.
    ASSERT_TRUE(SetWallpaper("", "P:\\SUN.BMP")) << "every monitor again";
    EXPECT_EQ(RecordedWallpapers().back().monitorPictures,
              pictures("pics/SUN.BMP", "pics/SUN.BMP"));
    EXPECT_EQ(wallpaperOf("HDMI 2=TV"), "P:\\SUN.BMP") << "the monitor's own picture is dropped";
}

TEST_F(DesktopWallpaperTest, RefusalsChangeNothing)
{
    ASSERT_TRUE(SetWallpaper(nullptr, "P:\\SEA.BMP"));
    const std::string before = readFile("windir/MONITORS.INI");
    EXPECT_FALSE(SetWallpaper("DP-9", "P:\\SKY.BMP")) << "no such monitor";
    EXPECT_FALSE(SetWallpaper("DP-1", "P:\\NONE.BMP")) << "no such picture";
    // Switched on only now, since the first picture had to be accepted. The refused call must
    // leave neither a record nor a change in the file, so the record count stays at 1.
    FailWallpaperForTesting(true);
    EXPECT_FALSE(SetWallpaper("DP-1", "P:\\SKY.BMP")) << "the desktop refuses";
    EXPECT_EQ(RecordedWallpapers().size(), 1u);
    EXPECT_EQ(readFile("windir/MONITORS.INI"), before);
    char buffer[8];
    // The path has 10 characters and needs 11 bytes with its terminator.
    EXPECT_FALSE(GetWallpaper("DP-1", buffer, 8)) << "P:\\SEA.BMP does not fit 8 bytes";
}

TEST_F(DesktopWallpaperTest, WithoutMonitorsThePictureGoesToTheWholeDesktop)
{
    // An empty list means a desktop without monitors, unlike the nullopt in TearDown, which takes
    // the test's list away.
    SetMonitorsForTesting(std::vector<Monitor>{});
    uint32_t count = 99;
    ASSERT_TRUE(GetMonitorDevicePathCount(&count));
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(SetWallpaper(nullptr, "P:\\SEA.BMP"));
    // The picture is still handed to the backend, only without a list of pictures per monitor.
    EXPECT_TRUE(RecordedWallpapers().back().monitorPictures.empty());
}

}  // namespace
