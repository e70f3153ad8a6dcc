// Both programs' command lines as a user types them: --help, -h, --version, a mistake, and a
// start where no display can be reached, in the user's language.

#include "tests/app/program_fixture.h"

#include "run_program.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionLine = MURALO_VERSION "\n";

enum class Stream { Empty, StartsWith, Is };

struct Expectation {
    Stream how;
    std::string text;
};

struct CommandLineRow {
    const char* name;
    const char* program;  // "muralo" or "muralo-restore"
    std::vector<std::string> arguments;
    EnvironmentChanges environment;
    int status;
    Expectation out;
    Expectation err;
};

void PrintTo(const CommandLineRow& row, std::ostream* out)
{
    *out << row.name;
}

// Made by functions, and joined by append: GCC 12 warns about the braced and the + forms.
Expectation nothing()
{
    return {Stream::Empty, std::string()};
}

Expectation startsWith(std::string_view first, std::string_view second = {})
{
    Expectation expected{Stream::StartsWith, std::string(first)};
    expected.text.append(second);
    return expected;
}

Expectation is(std::string_view first, std::string_view second = {})
{
    Expectation expected{Stream::Is, std::string(first)};
    expected.text.append(second);
    return expected;
}

constexpr const char* kJapaneseUsage = "使い方: muralo [-h | --help | --version]\n";
constexpr const char* kEnglishUsage = "Usage: muralo [-h | --help | --version]\n";
constexpr const char* kGermanUsage = "Aufruf: muralo [-h | --help | --version]\n";
constexpr const char* kRestoreJapaneseUsage = "使い方: muralo-restore [-h | --help | --version]\n";
constexpr const char* kRestoreEnglishUsage = "Usage: muralo-restore [-h | --help | --version]\n";
constexpr const char* kNoDisplayEnglish =
    "cannot connect to a display (neither X11 nor Wayland is reachable)\n";

// No display of any kind, and Qt left to choose as it does by itself.
const EnvironmentChanges kNoDisplay = {{"DISPLAY", std::nullopt},
                                       {"WAYLAND_DISPLAY", std::nullopt},
                                       {"WAYLAND_SOCKET", std::nullopt},
                                       {"QT_QPA_PLATFORM", std::nullopt},
                                       {"XDG_SESSION_TYPE", std::nullopt},
                                       {"MURALO_DESKTOP", std::nullopt},
                                       {"XDG_CURRENT_DESKTOP", std::nullopt},
                                       {"SWAYSOCK", std::nullopt}};

EnvironmentChanges with(EnvironmentChanges changes, const EnvironmentChanges& more)
{
    changes.insert(changes.end(), more.begin(), more.end());
    return changes;
}

// Help, version and mistakes of the main program.
std::vector<CommandLineRow> optionRows()
{
    return {
        {"HelpInTheCLocale", "muralo", {"--help"}, {}, 0, startsWith(kJapaneseUsage), nothing()},
        {"ShortHelpInEnglish",
         "muralo",
         {"-h"},
         {{"LANG", "en_US.UTF-8"}},
         0,
         startsWith(kEnglishUsage),
         nothing()},
        {"HelpWinsOverVersion",
         "muralo",
         {"--version", "--help"},
         {{"LANG", "en_US.UTF-8"}},
         0,
         startsWith(kEnglishUsage),
         nothing()},
        {"Version",
         "muralo",
         {"--version"},
         {{"LANG", "de_DE.UTF-8"}},
         0,
         is("muralo ", kVersionLine),
         nothing()},
        {"UnknownOptionInGerman",
         "muralo",
         {"--bogus"},
         {{"LANG", "de_DE.UTF-8"}},
         2,
         nothing(),
         startsWith("muralo: unbekanntes Argument '--bogus'\n", kGermanUsage)},
        {"AnArgumentThatIsNoOption",
         "muralo",
         {"PICTURE.BMP"},
         {{"LANGUAGE", "en"}, {"LANG", "fr_FR"}},
         2,
         nothing(),
         startsWith("muralo: unknown argument 'PICTURE.BMP'\n", kEnglishUsage)},
        {"AMistakeAfterHelp",
         "muralo",
         {"--help", "-x"},
         {},
         2,
         nothing(),
         startsWith("muralo: 不明な引数です: '-x'\n", kJapaneseUsage)},
        {"QtsOwnOptionsAreNotOurs",
         "muralo",
         {"-platform", "offscreen"},
         {{"LANG", "en_US.UTF-8"}},
         2,
         nothing(),
         startsWith("muralo: unknown argument '-platform'\n", kEnglishUsage)},
    };
}

// The main program without a display, and the restore program.
std::vector<CommandLineRow> displayAndRestoreRows()
{
    return {
        {"NoDisplay",
         "muralo",
         {},
         with(kNoDisplay, {{"LANG", "en_US.UTF-8"}}),
         1,
         nothing(),
         is("muralo: ", kNoDisplayEnglish)},
        {"NoDisplayInJapanese",
         "muralo",
         {},
         with(kNoDisplay, {{"LANG", "ja_JP.UTF-8"}}),
         1,
         nothing(),
         is("muralo: ディスプレイに接続できません (X11 も Wayland も見つかりません)\n")},
        {"AWaylandPluginWithoutItsCompositor",
         "muralo",
         {},
         with(kNoDisplay, {{"QT_QPA_PLATFORM", "wayland"}, {"LANG", "en_US.UTF-8"}}),
         1,
         nothing(),
         is("muralo: ", kNoDisplayEnglish)},
        {"RestoreHelp",
         "muralo-restore",
         {"--help"},
         {},
         0,
         startsWith(kRestoreJapaneseUsage),
         nothing()},
        {"RestoreShortHelpInEnglish",
         "muralo-restore",
         {"-h"},
         {{"LANGUAGE", "en:de"}, {"LANG", "de"}},
         0,
         startsWith(kRestoreEnglishUsage),
         nothing()},
        {"RestoreVersion",
         "muralo-restore",
         {"--version"},
         {},
         0,
         is("muralo-restore ", kVersionLine),
         nothing()},
        {"RestoreUnknownOption",
         "muralo-restore",
         {"--bogus"},
         {{"LANG", "en_GB.UTF-8"}},
         2,
         nothing(),
         startsWith("muralo-restore: unknown argument '--bogus'\n", kRestoreEnglishUsage)},
        {"RestoreWithARecordButNoDisplay",
         "muralo-restore",
         {},
         with(kNoDisplay, {{"LANG", "en_US.UTF-8"}}),
         1,
         nothing(),
         is("muralo-restore: ", kNoDisplayEnglish)},
    };
}

std::vector<CommandLineRow> rows()
{
    std::vector<CommandLineRow> all = optionRows();
    for (CommandLineRow& row : displayAndRestoreRows())
        all.push_back(std::move(row));
    return all;
}

class StartedProgramTest : public ProgramFixture {
protected:
    // A runtime directory of the test's own: no compositor's socket is in it.
    EnvironmentChanges ownRuntime()
    {
        fs::create_directories(root_ / "runtime");
        return {{"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }
};

class CommandLineTest : public StartedProgramTest,
                        public ::testing::WithParamInterface<CommandLineRow> {};

std::string programPath(const std::string& name)
{
    return name == "muralo" ? MURALO_BIN_PATH : MURALO_RESTORE_BIN_PATH;
}

void expectStream(const char* which, const std::string& text, const Expectation& expected)
{
    switch (expected.how) {
    case Stream::Empty:
        EXPECT_EQ(text, "") << which;
        break;
    case Stream::StartsWith:
        EXPECT_TRUE(text.starts_with(expected.text)) << which << ":\n" << text;
        break;
    case Stream::Is:
        EXPECT_EQ(text, expected.text) << which;
        break;
    }
}

// Each run is answered with its exit status and its text on the stream it belongs on; the
// Windows directory is neither made nor written by any of them.
TEST_P(CommandLineTest, AnswersWithItsStatusAndItsTextOnTheRightStream)
{
    const CommandLineRow& row = GetParam();
    fs::create_directories(windowsDirectory());
    // A record of a wallpaper, which muralo-restore would show if it could.
    WriteSolidBmp(pictureDirectory() / "SEA.BMP", 4, 4, 0x2060A0);
    const std::string winIni =
        "[Desktop]\nWallpaper=" + dosPath(pictureDirectory()) + "\\SEA.BMP\n";
    std::ofstream(windowsDirectory() / "WIN.INI") << winIni;

    std::vector<std::string> argv = {programPath(row.program)};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    const ProgramRun run = RunProgram(argv, with(row.environment, ownRuntime()));
    ASSERT_TRUE(run.status.has_value()) << "the program did not end";
    EXPECT_EQ(*run.status, row.status) << run.err;
    expectStream("standard output", run.out, row.out);
    expectStream("standard error", run.err, row.err);
    EXPECT_FALSE(fs::exists(windowsDirectory() / "MURALO.INI"));
    EXPECT_EQ(readFile(windowsDirectory() / "WIN.INI"), winIni);
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<CommandLineRow>& info) {
                             return std::string(info.param.name);
                         });

// A display that is named but does not answer (no server behind the number): Qt's fatal end is
// the program's one line and exit status 1, never an abort.
TEST_F(StartedProgramTest, ADisplayThatDoesNotAnswerEndsTheProgramWithItsOwnWord)
{
    // A number no server holds: neither its socket nor its lock file is there.
    int number = 4000;
    const auto taken = [](int n) {
        struct stat st;
        return stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0 ||
            stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0;
    };
    while (taken(number))
        ++number;
    std::string display = ":";
    display.append(std::to_string(number));
    const ProgramRun run = RunProgram(
        {MURALO_BIN_PATH},
        with(with(kNoDisplay, ownRuntime()), {{"DISPLAY", display}, {"LANG", "en_US.UTF-8"}}));
    ASSERT_TRUE(run.status.has_value()) << "the program did not end";
    EXPECT_EQ(*run.status, 1);
    EXPECT_EQ(run.err, is("muralo: ", kNoDisplayEnglish).text);
    EXPECT_EQ(run.out, "");
}

// Without a record there is nothing to show, so muralo-restore has no need of a display.
TEST_F(StartedProgramTest, TheRestoreProgramWithNothingToShowNeedsNoDisplay)
{
    fs::create_directories(windowsDirectory());
    const ProgramRun run = RunProgram({MURALO_RESTORE_BIN_PATH}, with(kNoDisplay, ownRuntime()));
    ASSERT_TRUE(run.status.has_value()) << "the program did not end";
    EXPECT_EQ(*run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
}

}  // namespace
