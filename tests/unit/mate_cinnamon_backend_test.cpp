// The MATE and Cinnamon backends against the schemas those desktops install on Debian
// (mate-desktop-common, cinnamon-desktop-data) and GIO's keyfile store. GIO reads its schema
// directories once per process and gsettings_test.cpp points them at trimmed schemas of its
// own, so each case runs in a process of its own: a gtest death test in the "threadsafe"
// style starts the test binary afresh.

#include "platform/desktop/backend.h"
#include "platform/desktop/desktop_seams.h"

#include "desktop_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace desktoptest;

constexpr char kDebianSchemas[] = "/usr/share/glib-2.0/schemas";

struct DebianCase {
    const char* name;
    GSettingsDesktop desktop;
    const char* schemaId;
    const char* package;
    std::string path;
    Placement placement;
    uint32_t colour;
    // What the keys hold afterwards; "{picture}" stands for the path or its file URI.
    std::vector<std::pair<const char*, std::string>> keys;
};

std::ostream& operator<<(std::ostream& out, const DebianCase& row)
{
    return out << row.name;
}

const DebianCase kDebianCases[] = {
    {"MateCentred",
     GSettingsDesktop::Mate,
     "org.mate.background",
     "mate-desktop-common",
     "/pics/SEA.BMP",
     Placement::Centre,
     0xFF0A141E,
     {{"picture-filename", "/pics/SEA.BMP"},
      {"picture-options", "centered"},
      {"primary-color", "#0a141e"},
      {"color-shading-type", "solid"}}},
    {"MateTiledJapaneseName",
     GSettingsDesktop::Mate,
     "org.mate.background",
     "mate-desktop-common",
     "/home/ユーザー/壁紙 #1.bmp",
     Placement::Tile,
     0xFFC0C0C0,
     {{"picture-filename", "/home/ユーザー/壁紙 #1.bmp"},
      {"picture-options", "wallpaper"},
      {"primary-color", "#c0c0c0"},
      {"color-shading-type", "solid"}}},
    {"CinnamonCentred",
     GSettingsDesktop::Cinnamon,
     "org.cinnamon.desktop.background",
     "cinnamon-desktop-data",
     "/pics/SEA.BMP",
     Placement::Centre,
     0xFF102030,
     {{"picture-uri", "file:///pics/SEA.BMP"},
      {"picture-options", "centered"},
      {"primary-color", "#102030"},
      {"color-shading-type", "solid"}}},
    {"CinnamonTiledJapaneseName",
     GSettingsDesktop::Cinnamon,
     "org.cinnamon.desktop.background",
     "cinnamon-desktop-data",
     "/home/ユーザー/壁紙 #1.bmp",
     Placement::Tile,
     0xFF000000,
     {{"picture-uri",
       "file:///home/%E3%83%A6%E3%83%BC%E3%82%B6%E3%83%BC/%E5%A3%81%E7%B4%99%20%231.bmp"},
      {"picture-options", "wallpaper"},
      {"primary-color", "#000000"},
      {"color-shading-type", "solid"}}},
    // The placements the desktops draw themselves as Windows does, each by its own option.
    {"MateFitted",
     GSettingsDesktop::Mate,
     "org.mate.background",
     "mate-desktop-common",
     "/pics/SEA.BMP",
     Placement::Fit,
     0xFF0A141E,
     {{"picture-filename", "/pics/SEA.BMP"},
      {"picture-options", "scaled"},
      {"primary-color", "#0a141e"}}},
    {"MateFilled",
     GSettingsDesktop::Mate,
     "org.mate.background",
     "mate-desktop-common",
     "/pics/SEA.BMP",
     Placement::Fill,
     0xFF0A141E,
     {{"picture-filename", "/pics/SEA.BMP"}, {"picture-options", "zoom"}}},
    {"CinnamonStretched",
     GSettingsDesktop::Cinnamon,
     "org.cinnamon.desktop.background",
     "cinnamon-desktop-data",
     "/pics/SEA.BMP",
     Placement::Stretch,
     0xFF102030,
     {{"picture-uri", "file:///pics/SEA.BMP"}, {"picture-options", "stretched"}}},
    {"CinnamonFitted",
     GSettingsDesktop::Cinnamon,
     "org.cinnamon.desktop.background",
     "cinnamon-desktop-data",
     "/pics/SEA.BMP",
     Placement::Fit,
     0xFF102030,
     {{"picture-uri", "file:///pics/SEA.BMP"},
      {"picture-options", "scaled"},
      {"primary-color", "#102030"}}},
    // Without a monitor to draw the desktop for, a spanned picture goes as it is.
    {"CinnamonSpannedWithoutAMonitor",
     GSettingsDesktop::Cinnamon,
     "org.cinnamon.desktop.background",
     "cinnamon-desktop-data",
     "/pics/SEA.BMP",
     Placement::Span,
     0xFF102030,
     {{"picture-uri", "file:///pics/SEA.BMP"}, {"picture-options", "spanned"}}},
};

// Runs in the fresh process: applies the picture on a keyfile store of its own and reports
// every key that does not hold what it should.
std::string checkDebianSchema(const DebianCase& row)
{
    TemporaryDirectory store;
    if (!store.made())
        return "no temporary directory";
    // The desktops' schemas as their packages define them, without the vendors' overrides.
    const testsupport::PrivateXdgDirectories xdg(store.path());
    if (!xdg.made() || !xdg.addSchemas())
        return "the private XDG directories and their schemas were not made";
    xdg.setInThisProcess();
    unsetenv("GSETTINGS_SCHEMA_DIR");
    // No monitor: the picture goes as it is, whatever the machine's own display is.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    if (!ReadDesktopSettingForTesting(row.schemaId, "picture-options"))
        return std::string("GIO does not find ") + row.schemaId;
    Bitmap picture{1, 1, {0xFF000000}};
    if (!GSettingsWallpaperBackend(row.desktop)
             .apply({picture, row.path, row.placement, row.colour}))
        return "the backend refused the picture";
    std::string failures;
    for (const auto& [key, wanted] : row.keys) {
        std::optional<std::string> value = ReadDesktopSettingForTesting(row.schemaId, key);
        if (value != wanted)
            failures += std::string(key) + " is '" + value.value_or("(missing)") + "', not '" +
                wanted + "'\n";
    }
    // The desktop reads the store, not our process.
    std::string stored = readFile(xdg.config() / "glib-2.0" / "settings" / "keyfile");
    if (stored.find(row.keys.front().second) == std::string::npos)
        failures += "the store on disk lacks the picture:\n" + stored;
    return failures;
}

[[noreturn]] void runCheck(const DebianCase& row)
{
    std::string failures = checkDebianSchema(row);
    std::fputs(failures.c_str(), stderr);
    std::fflush(stderr);
    _exit(failures.empty() ? 0 : 1);
}

class DebianSchemaTest : public ::testing::TestWithParam<DebianCase> {};

TEST_P(DebianSchemaTest, WritesThePictureThroughTheDesktopsOwnSchema)
{
    const DebianCase& row = GetParam();
    std::string schemaFile = std::string(kDebianSchemas) + "/" + row.schemaId + ".gschema.xml";
    if (access(schemaFile.c_str(), R_OK) != 0)
        GTEST_SKIP() << row.schemaId << " is not installed (Debian package " << row.package << ")";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runCheck(row), ::testing::ExitedWithCode(0), "") << row.name;
}

INSTANTIATE_TEST_SUITE_P(Desktops, DebianSchemaTest, ::testing::ValuesIn(kDebianCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
