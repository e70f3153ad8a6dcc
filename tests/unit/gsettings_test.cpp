// The GSettings backends against a real GSettings store: GIO's keyfile backend under a
// temporary XDG_CONFIG_HOME, with Debian's GNOME schema (compiled without the vendors'
// overrides, in XDG directories of the test's own) and MATE and Cinnamon background schemas of
// the test's own (those desktops are rarely installed where the tests run).

#include "platform/desktop/backend.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/opened_library.h"

#include "desktop_test_support.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The GNOME schema serves Budgie too, so a test that goes through both writes the same keys twice.
constexpr char kGnomeId[] = "org.gnome.desktop.background";
constexpr char kMateId[] = "org.mate.background";
constexpr char kCinnamonId[] = "org.cinnamon.desktop.background";

// Without color-shading-type, on purpose: a schema lacking one of the colour keys must still
// take the picture.
constexpr char kMateSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<schemalist>
  <enum id="org.mate.background.Placement">
    <value nick="none" value="0"/>
    <value nick="wallpaper" value="1"/>
    <value nick="centered" value="2"/>
    <value nick="scaled" value="3"/>
    <value nick="stretched" value="4"/>
    <value nick="zoom" value="5"/>
    <value nick="spanned" value="6"/>
  </enum>
  <schema id="org.mate.background" path="/org/mate/desktop/background/">
    <key name="picture-filename" type="s"><default>''</default></key>
    <key name="picture-options" enum="org.mate.background.Placement">
      <default>'zoom'</default>
    </key>
    <key name="primary-color" type="s"><default>'#58589a'</default></key>
  </schema>
</schemalist>
)";

// Trimmed on purpose: its placement lacks "wallpaper", so it stands for a schema that can
// take a centred picture but not a tiled one.
constexpr char kCinnamonSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<schemalist>
  <enum id="org.cinnamon.desktop.background.Placement">
    <value nick="none" value="0"/>
    <value nick="centered" value="2"/>
    <value nick="zoom" value="5"/>
  </enum>
  <schema id="org.cinnamon.desktop.background" path="/org/cinnamon/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///usr/share/backgrounds/default.png'</default></key>
    <key name="picture-options" enum="org.cinnamon.desktop.background.Placement">
      <default>'zoom'</default>
    </key>
    <key name="primary-color" type="s"><default>'#000000'</default></key>
    <key name="color-shading-type" type="s"><default>'vertical'</default></key>
  </schema>
</schemalist>
)";

// Runs a program with its arguments, no shell; true when it exits with 0.
bool run(const std::vector<std::string>& arguments)
{
    // The pointers lead into the strings of arguments, which outlive the call. The array is built
    // before fork(), so the child only has to call execv().
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // execv() does not search PATH, so the first argument must be a full path. It returns only
        // on failure; _exit() then ends the child without running the exit handlers or flushing
        // the buffers it shares with the test program.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // The order matters: a failed fork() gives -1, which waitpid() would take to mean any child,
    // and status means something only once waitpid() has returned this child. A program ended by a
    // signal counts as failed.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty text, so the caller's search fails and its message
// shows nothing stored.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SettingsCase {
    const char* name;
    GSettingsDesktop desktop;
    const char* schemaId;
    Placement placement;
    uint32_t desktopColour;
    // What the keys must hold afterwards; the picture's value has "{uri}" or "{path}" filled in
    // for the user's file, "{drawn}" for the URI of our drawing of the desktop.
    std::vector<std::pair<const char*, const char*>> keys;
    int monitorWidth = 0;  // an X server of this size for the case; 0: none
    int monitorHeight = 0;
};

// Lets GoogleTest print a row by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const SettingsCase& row)
{
    return out << row.name;
}

const SettingsCase kSettingsCases[] = {
    // Without a monitor to draw for, the picture goes as it is.
    {"GnomeCentredWithoutAMonitor",
     GSettingsDesktop::Gnome,
     kGnomeId,
     Placement::Centre,
     0xFF0A141E,
     {{"picture-uri", "{uri}"},
      {"picture-uri-dark", "{uri}"},
      {"picture-options", "centered"},
      {"primary-color", "#0a141e"},
      {"color-shading-type", "solid"}}},
    {"GnomeTiledWithoutAMonitor",
     GSettingsDesktop::Gnome,
     kGnomeId,
     Placement::Tile,
     0xFFC0C0C0,
     {{"picture-uri", "{uri}"},
      {"picture-uri-dark", "{uri}"},
      {"picture-options", "wallpaper"},
      {"primary-color", "#c0c0c0"}}},
    {"GnomeFittedWithoutAMonitor",
     GSettingsDesktop::Gnome,
     kGnomeId,
     Placement::Fit,
     0xFFC0C0C0,
     {{"picture-uri", "{uri}"}, {"picture-options", "scaled"}}},
    // GNOME Shell fills and stretches as Windows does: the user's file, whatever the monitor.
    {"GnomeFilled",
     GSettingsDesktop::Gnome,
     kGnomeId,
     Placement::Fill,
     0xFF102030,
     {{"picture-uri", "{uri}"},
      {"picture-uri-dark", "{uri}"},
      {"picture-options", "zoom"},
      {"primary-color", "#102030"}},
     320,
     200},
    {"BudgieStretched",
     GSettingsDesktop::Budgie,
     kGnomeId,
     Placement::Stretch,
     0xFF102030,
     {{"picture-uri", "{uri}"}, {"picture-options", "stretched"}},
     320,
     200},
    // What it draws otherwise gets our drawing of the desktop.
    {"GnomeCentredOnAMonitor",
     GSettingsDesktop::Gnome,
     kGnomeId,
     Placement::Centre,
     0xFF0A141E,
     {{"picture-uri", "{drawn}"}, {"picture-uri-dark", "{drawn}"}, {"picture-options", "spanned"}},
     320,
     200},
    {"BudgieSpannedOnAMonitor",
     GSettingsDesktop::Budgie,
     kGnomeId,
     Placement::Span,
     0xFF0A141E,
     {{"picture-uri", "{drawn}"}, {"picture-options", "spanned"}},
     320,
     200},
    {"MateCentredByFileName",
     GSettingsDesktop::Mate,
     kMateId,
     Placement::Centre,
     0xFFFF8000,
     {{"picture-filename", "{path}"},
      {"picture-options", "centered"},
      {"primary-color", "#ff8000"}},
     320,
     200},
    {"MateTiled",
     GSettingsDesktop::Mate,
     kMateId,
     Placement::Tile,
     0xFF000000,
     {{"picture-filename", "{path}"},
      {"picture-options", "wallpaper"},
      {"primary-color", "#000000"}}},
    {"MateFittedOnItsColour",
     GSettingsDesktop::Mate,
     kMateId,
     Placement::Fit,
     0xFF010203,
     {{"picture-filename", "{path}"}, {"picture-options", "scaled"}, {"primary-color", "#010203"}},
     320,
     200},
    {"MateFilled",
     GSettingsDesktop::Mate,
     kMateId,
     Placement::Fill,
     0xFF000000,
     {{"picture-filename", "{path}"}, {"picture-options", "zoom"}}},
    {"MateStretched",
     GSettingsDesktop::Mate,
     kMateId,
     Placement::Stretch,
     0xFF000000,
     {{"picture-filename", "{path}"}, {"picture-options", "stretched"}}},
    {"MateSpannedOnAMonitor",
     GSettingsDesktop::Mate,
     kMateId,
     Placement::Span,
     0xFF000000,
     {{"picture-filename", "{drawnPath}"}, {"picture-options", "spanned"}},
     320,
     200},
    // Its color-shading-type is a free text here and takes "solid" like any other.
    {"CinnamonCentred",
     GSettingsDesktop::Cinnamon,
     kCinnamonId,
     Placement::Centre,
     0xFF102030,
     {{"picture-uri", "{uri}"},
      {"picture-options", "centered"},
      {"primary-color", "#102030"},
      {"color-shading-type", "solid"}},
     320,
     200},
};

// One store for the whole process, made before any test runs: GIO reads these variables
// once, at its first use. It also keeps every other test away from the user's own settings.
class GSettingsStore : public ::testing::Environment {
public:
    void SetUp() override
    {
        saved_.emplace();
        char pattern[] = "/tmp/muralo-gsettings-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        root_ = pattern;
        fs::create_directories(root_ / "schemas");
        const testsupport::PrivateXdgDirectories xdg(root_ / "xdg");
        privateDirectoriesMade_ = xdg.made() && xdg.addSchemas();
        std::ofstream(root_ / "schemas" / "org.mate.background.gschema.xml") << kMateSchema;
        std::ofstream(root_ / "schemas" / "org.cinnamon.desktop.background.gschema.xml")
            << kCinnamonSchema;
        std::optional<std::string> compiler = FindOnPath("glib-compile-schemas");
        schemasCompiled_ = compiler && run({*compiler, "--strict", (root_ / "schemas").string()});
        xdg.setInThisProcess();
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        setenv("GSETTINGS_SCHEMA_DIR", (root_ / "schemas").c_str(), 1);
    }

    void TearDown() override
    {
        saved_.reset();
        if (!root_.empty())
            fs::remove_all(root_);
    }

    static const fs::path& root() { return root_; }
    static bool schemasCompiled() { return schemasCompiled_; }
    static bool privateDirectoriesMade() { return privateDirectoriesMade_; }

private:
    std::optional<testsupport::SavedEnvironment> saved_;
    static inline fs::path root_;
    static inline bool schemasCompiled_ = false;
    static inline bool privateDirectoriesMade_ = false;
};

// Initialised before main() runs, so the environment is registered in time for RUN_ALL_TESTS().
// GoogleTest owns the object and deletes it; nothing here may do so.
[[maybe_unused]] ::testing::Environment* const kGSettingsStore =
    ::testing::AddGlobalTestEnvironment(new GSettingsStore);

class GSettingsBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root().empty()) << "no temporary directory";
        ASSERT_TRUE(GSettingsStore::privateDirectoriesMade())
            << "the private XDG directories and their schemas were not made";
    }

    static const fs::path& root() { return GSettingsStore::root(); }

    // Asks for picture-options because all three schemas have that key; picture-uri would not do,
    // as MATE's has picture-filename instead.
    static bool schemaAvailable(const char* schemaId)
    {
        return ReadDesktopSettingForTesting(schemaId, "picture-options").has_value();
    }

    static std::string skipReason(const char* schemaId)
    {
        if (std::string(schemaId) != kGnomeId)
            return "the test's own schemas could not be compiled (glib-compile-schemas, Debian "
                   "package libglib2.0-bin)";
        return std::string(schemaId) +
            " is not installed (Debian package gsettings-desktop-schemas)";
    }

    static fs::path keyfile()
    {
        return root() / "xdg" / "config" / "glib-2.0" / "settings" / "keyfile";
    }

    // Hands over four opaque black pixels whatever the path. No file is written at that path, so
    // these tests check the name that reaches the store and not the picture in it.
    static bool apply(GSettingsDesktop desktop, const std::string& path, Placement placement,
                      uint32_t colour)
    {
        Bitmap picture{2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}};
        return GSettingsWallpaperBackend(desktop).apply({picture, path, placement, colour});
    }
};

// Adds only the parameter interface, because the base is already a ::testing::Test; TestWithParam
// would bring in a second one.
class GSettingsCaseTest : public GSettingsBackendTest,
                          public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(GSettingsCaseTest, WritesThePictureAndItsPlacementToTheStore)
{
    const SettingsCase& row = GetParam();
    if (!schemaAvailable(row.schemaId)) {
        ASSERT_FALSE(row.desktop != GSettingsDesktop::Gnome && GSettingsStore::schemasCompiled())
            << "GIO read its environment before this suite set it";
        GTEST_SKIP() << skipReason(row.schemaId);
    }
    desktoptest::ScopedEnvironment environment;
    desktoptest::TemporaryDirectory data;
    ASSERT_TRUE(data.made());
    environment.set("XDG_DATA_HOME", data.path().string());
    environment.unset("WAYLAND_DISPLAY");
    desktoptest::VirtualXServer server;
    if (row.monitorWidth == 0) {
        environment.unset("DISPLAY");
    } else {
        if (!XvfbServer::executable())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_TRUE(server.start(row.monitorWidth, row.monitorHeight)) << "Xvfb did not start";
        environment.set("DISPLAY", server.display());
    }
    std::string path = (root() / (std::string(row.name) + ".bmp")).string();
    std::string uri = "file://" + path;
    std::string drawings = (data / "muralo").string() + "/";

    ASSERT_TRUE(apply(row.desktop, path, row.placement, row.desktopColour)) << row.name;

    bool handedOurDrawing = false;
    for (const auto& [key, wanted] : row.keys) {
        std::optional<std::string> held = ReadDesktopSettingForTesting(row.schemaId, key);
        std::string expected = wanted;
        if (expected == "{uri}")
            expected = uri;
        else if (expected == "{path}")
            expected = path;
        if (expected == "{drawn}" || expected == "{drawnPath}") {
            // Our drawing, under a name of its own for each choice.
            handedOurDrawing = true;
            std::string folder = (expected == "{drawn}" ? "file://" : "") + drawings;
            EXPECT_TRUE(held && held->starts_with(folder) && held->ends_with(".png"))
                << row.name << ": key " << key << " holds " << held.value_or("nothing");
        } else {
            EXPECT_EQ(held, expected) << row.name << ": key " << key;
        }
    }
    EXPECT_EQ(fs::exists(drawings) && !fs::is_empty(drawings), handedOurDrawing)
        << row.name << ": our drawing of the desktop";
    // The desktop reads the store, not our process: the change must be on disk.
    std::string stored = readFile(keyfile());
    std::string picture = handedOurDrawing ? drawings : path;
    EXPECT_NE(stored.find(picture), std::string::npos)
        << row.name << ": " << keyfile() << " holds:\n"
        << stored;
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsCaseTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One picture for all monitors: a monitor's own picture goes as our drawing of the whole
// desktop, each monitor showing its picture placed on it, handed over spanned, on GNOME and on
// a desktop that would draw the placement itself alike.
TEST_F(GSettingsBackendTest, AMonitorsOwnPictureGoesAsTheWholeDesktopSpanned)
{
    desktoptest::ScopedEnvironment environment;
    desktoptest::TemporaryDirectory data;
    ASSERT_TRUE(data.made());
    environment.set("XDG_DATA_HOME", data.path().string());
    // The left monitor keeps a green picture; the right one, lower and smaller, gets red.
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(0xFF0AC80A);
    std::string kept = (root() / "KEPT.BMP").string();
    ASSERT_TRUE(green.save(QString::fromStdString(kept), "BMP"));
    Bitmap red{2, 2, {0xFFC80A0A, 0xFFC80A0A, 0xFFC80A0A, 0xFFC80A0A}};
    std::string path = (root() / "NEW.BMP").string();
    std::vector<MonitorWallpaper> monitors(2);
    monitors[0].monitor = Monitor{"DP-1", {0, 0, 320, 200}, true};
    monitors[0].linuxPath = kept;
    monitors[1].monitor = Monitor{"HDMI-1", {320, 100, 160, 100}, false};
    monitors[1].linuxPath = path;
    const struct {
        GSettingsDesktop desktop;
        const char* schemaId;
        const char* key;
        const char* prefix;
    } desktops[] = {{GSettingsDesktop::Gnome, kGnomeId, "picture-uri", "file://"},
                    {GSettingsDesktop::Mate, kMateId, "picture-filename", ""}};
    for (const auto& row : desktops) {
        if (!schemaAvailable(row.schemaId))
            continue;
        ASSERT_TRUE(GSettingsWallpaperBackend(row.desktop)
                        .apply({red, path, Placement::Stretch, 0xFF0A141E, "HDMI-1", monitors}))
            << row.schemaId;
        EXPECT_EQ(ReadDesktopSettingForTesting(row.schemaId, "picture-options"), "spanned")
            << row.schemaId;
        std::string shown = ReadDesktopSettingForTesting(row.schemaId, row.key).value_or("");
        ASSERT_TRUE(shown.starts_with(row.prefix + (data / "muralo").string())) << shown;
        QImage desktop(QString::fromStdString(shown.substr(std::string(row.prefix).size())));
        // The bounding box: green on the left, red on the right monitor, the colour above it.
        ASSERT_EQ(desktop.size(), QSize(480, 200)) << row.schemaId;
        EXPECT_EQ(desktop.pixel(100, 100), 0xFF0AC80Au) << row.schemaId;
        EXPECT_EQ(desktop.pixel(400, 150), 0xFFC80A0Au) << row.schemaId;
        EXPECT_EQ(desktop.pixel(400, 50), 0xFF0A141Eu) << row.schemaId;
    }
}

TEST_F(GSettingsBackendTest, EscapesThePathInTheUri)
{
    if (!schemaAvailable(kGnomeId))
        GTEST_SKIP() << skipReason(kGnomeId);
    // The space must become %20 and the # %23, as a bare # would start a fragment and cut the name
    // short. Each Japanese character is three bytes in UTF-8 and so three escapes: the first, ユ,
    // gives %E3%83%A6. The slashes stay.
    ASSERT_TRUE(apply(GSettingsDesktop::Gnome, "/home/ユーザー/壁紙 #1.bmp", Placement::Centre,
                      0xFFC0C0C0));
    EXPECT_EQ(ReadDesktopSettingForTesting(kGnomeId, "picture-uri"),
              "file:///home/%E3%83%A6%E3%83%BC%E3%82%B6%E3%83%BC/"
              "%E5%A3%81%E7%B4%99%20%231.bmp");
}

// GIO is opened at the first GSettings desktop. Where it cannot be had, or is a library without
// its functions, every such desktop refuses the picture and the one that was there stays.
struct MissingGioRow {
    const char* name;
    const char* replacement;
};

class MissingGioTest : public GSettingsBackendTest,
                       public ::testing::WithParamInterface<MissingGioRow> {
protected:
    // Runs even when an ASSERT has ended the test early, so the replaced library name does not
    // reach the tests that follow.
    void TearDown() override { SetOpenedLibraryNameForTesting(OpenedLibraryId::Gio, ""); }
};

TEST_P(MissingGioTest, EveryDesktopRefusesAndThePictureThatWasThereStays)
{
    if (!schemaAvailable(kGnomeId))
        GTEST_SKIP() << skipReason(kGnomeId);
    const std::string before = (root() / "kept.bmp").string();
    // Needs the real GIO, so it comes before the name is replaced; it gives the store a known
    // picture to keep.
    ASSERT_TRUE(apply(GSettingsDesktop::Gnome, before, Placement::Centre, 0xFF010203));

    SetOpenedLibraryNameForTesting(OpenedLibraryId::Gio, GetParam().replacement);
    for (GSettingsDesktop desktop : {GSettingsDesktop::Gnome, GSettingsDesktop::Budgie,
                                     GSettingsDesktop::Mate, GSettingsDesktop::Cinnamon})
        EXPECT_FALSE(apply(desktop, (root() / "refused.bmp").string(), Placement::Tile, 0xFF040506))
            << int(desktop);
    // Reading goes through GIO as well, so nothing can be read while it is replaced. That also
    // shows the replacement is in force and the refusals above are not due to something else.
    EXPECT_EQ(ReadDesktopSettingForTesting(kGnomeId, "picture-uri"), std::nullopt);

    // The store can be read again only with GIO back, and only then can the test see that the
    // refused calls left it alone.
    SetOpenedLibraryNameForTesting(OpenedLibraryId::Gio, "");
    EXPECT_EQ(ReadDesktopSettingForTesting(kGnomeId, "picture-uri"), "file://" + before);
    EXPECT_EQ(ReadDesktopSettingForTesting(kGnomeId, "picture-options"), "centered");
}

// The two ways to fail: the first name cannot be opened at all, while the second is a real library
// that opens but has none of GIO's functions.
INSTANTIATE_TEST_SUITE_P(Libraries, MissingGioTest,
                         ::testing::Values(MissingGioRow{"Missing",
                                                         "libmuralo-no-such-library.so.0"},
                                           MissingGioRow{"WithoutItsFunctions", "libz.so.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A value the schema does not take refuses the whole choice: the picture that was there stays.
TEST_F(GSettingsBackendTest, ChangesNothingWhenOneRequiredKeyRefusesItsValue)
{
    if (!schemaAvailable(kCinnamonId))
        GTEST_SKIP() << skipReason(kCinnamonId);
    std::string before = "file://" + (root() / "before.bmp").string();
    // Centred is a placement this trimmed schema has, so this call succeeds and sets the values to
    // compare with.
    ASSERT_TRUE(apply(GSettingsDesktop::Cinnamon, (root() / "before.bmp").string(),
                      Placement::Centre, 0xFF010203));

    // Tiling needs "wallpaper", which the schema lacks. The new picture and colour would be
    // accepted by themselves, so a backend that wrote key by key without checking first would
    // leave some of them behind.
    EXPECT_FALSE(apply(GSettingsDesktop::Cinnamon, (root() / "after.bmp").string(), Placement::Tile,
                       0xFF040506));

    EXPECT_EQ(ReadDesktopSettingForTesting(kCinnamonId, "picture-uri"), before);
    EXPECT_EQ(ReadDesktopSettingForTesting(kCinnamonId, "picture-options"), "centered");
    EXPECT_EQ(ReadDesktopSettingForTesting(kCinnamonId, "primary-color"), "#010203");
}

// GSettings strings are UTF-8: such a name is refused before GIO sees it (GIO would print its
// criticals, which G_DEBUG=fatal-criticals in the tests' environment turns into a crash), and
// the store keeps the picture it had.
TEST_F(GSettingsBackendTest, RefusesANameThatIsNotUtf8AndKeepsThePictureThatWasThere)
{
    const struct {
        GSettingsDesktop desktop;
        const char* schemaId;
        const char* key;
    } desktops[] = {{GSettingsDesktop::Gnome, kGnomeId, "picture-uri"},
                    {GSettingsDesktop::Budgie, kGnomeId, "picture-uri"},
                    {GSettingsDesktop::Mate, kMateId, "picture-filename"},
                    {GSettingsDesktop::Cinnamon, kCinnamonId, "picture-uri"}};
    for (const auto& row : desktops) {
        // Drops this row alone, so the desktops whose schemas are present are still checked.
        if (!schemaAvailable(row.schemaId))
            continue;
        std::string before = (root() / "before.bmp").string();
        ASSERT_TRUE(apply(row.desktop, before, Placement::Centre, 0xFF010203)) << row.schemaId;
        // Read back rather than built from before, because the key holds a URI for three of the
        // desktops and a plain path for MATE.
        std::optional<std::string> held = ReadDesktopSettingForTesting(row.schemaId, row.key);
        // Three ways to break UTF-8: 0xFF, a byte it never uses; C0 AF, an overlong form of the
        // slash; and ED A0 80, the surrogate U+D800.
        for (const char* name : {"/pics/\xFF.bmp", "/pics/\xC0\xAF.bmp", "/pics/\xED\xA0\x80.bmp"})
            EXPECT_FALSE(apply(row.desktop, name, Placement::Tile, 0xFF040506)) << row.schemaId;
        EXPECT_EQ(ReadDesktopSettingForTesting(row.schemaId, row.key), held) << row.schemaId;
        // The refused calls asked for Tile, so "centered" shows that the placement was not written
        // ahead of the name.
        EXPECT_EQ(ReadDesktopSettingForTesting(row.schemaId, "picture-options"), "centered")
            << row.schemaId;
    }
}

// Two monitors, the right one with a picture of its own: one drawing of the whole desktop, 12 x 6,
// spread over both. The left shows the request's red picture stretched, the right the blue one.
TEST_F(GSettingsBackendTest, MonitorsWithPicturesOfTheirOwnAreDrawnAsOneDesktopSpanned)
{
    if (!schemaAvailable(kMateId))
        GTEST_SKIP() << skipReason(kMateId);
    desktoptest::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", (root() / "data").string());
    const std::string right = (root() / "right.png").string();
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(0xFF0000C8);
    ASSERT_TRUE(blue.save(QString::fromStdString(right), "PNG"));
    Bitmap red{2, 2, {0xFFC80000, 0xFFC80000, 0xFFC80000, 0xFFC80000}};
    const std::string left = (root() / "left.bmp").string();
    const Monitor leftMonitor{"LEFT", {0, 0, 8, 6}, true};
    const Monitor rightMonitor{"RIGHT", {8, 0, 4, 6}, false};
    WallpaperRequest request{red, left, Placement::Stretch, 0xFF102030};
    request.monitors.push_back({leftMonitor, left});
    request.monitors.push_back({rightMonitor, right});
    ASSERT_TRUE(GSettingsWallpaperBackend(GSettingsDesktop::Mate).apply(request));

    EXPECT_EQ(ReadDesktopSettingForTesting(kMateId, "picture-options"), "spanned");
    std::optional<std::string> drawn = ReadDesktopSettingForTesting(kMateId, "picture-filename");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(fs::path(*drawn).parent_path(), root() / "data" / "muralo");
    QImage desktop(QString::fromStdString(*drawn));
    ASSERT_EQ(desktop.size(), QSize(12, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(desktop.pixel(x, y), x < 8 ? 0xFFC80000u : 0xFF0000C8u) << x << "," << y;
}

TEST_F(GSettingsBackendTest, ReadsNothingFromASchemaThatIsNotInstalled)
{
    // GIO ends the whole program when asked to open an unknown schema or to read an unknown key,
    // so the reader has to look both up first to be able to return nothing.
    EXPECT_FALSE(ReadDesktopSettingForTesting("org.example.muralo.missing", "picture-uri"));
    // Without the schema the result would be empty for that reason, and the check would say
    // nothing about the key.
    if (schemaAvailable(kGnomeId)) {
        EXPECT_FALSE(ReadDesktopSettingForTesting(kGnomeId, "no-such-key"));
    }
}

}  // namespace
