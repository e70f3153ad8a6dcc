// The program ended as a session ends it: SIGTERM and SIGHUP run the exit sequence, whose
// failures also go to standard error; a second signal ends the program at once where a message
// would wait for an answer nobody gives; the loss of the display ends it after saving, without a
// message box; and instances ending together wait for each other's saves as long as those
// progress.

#include "tests/app/program_fixture.h"

#include "started_program.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr char kNotSaved[] = "環境設定を初期化ファイルに保存できませんでした";
// Generous: only a program that hangs takes this long.
constexpr int kHangSeconds = 120;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class SessionEndTest : public ProgramFixture {
protected:
    fs::path errors() const { return root_ / "stderr.txt"; }
    fs::path settings() const { return windowsDirectory() / "MURALO.INI"; }

    // Started with the changes, once it has painted its first page.
    void start(StartedProgram& program, StartedProgram::Changes changes = {})
    {
        changes.push_back({"MURALO_BENCH_MARK_FIRST_PAINT", "1"});
        ASSERT_TRUE(program.start(MURALO_BIN_PATH, with(changes), errors().string()));
        ASSERT_TRUE(program.waitForLine("muralo-first-paint", kHangSeconds));
    }

    // Waits until the program has said this on standard error.
    bool waitForError(const std::string& text) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
        while (readFile(errors()).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // What is in the Windows directory besides the settings file, the drives and pictures.
    std::vector<std::string> strayFiles() const
    {
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(windowsDirectory())) {
            const std::string name = entry.path().filename().string();
            if (name != "MURALO.INI" && name != "dosdevices" && !name.ends_with(".BMP"))
                stray.push_back(name);
        }
        return stray;
    }

    // The settings file a FIFO, which no save can write; the gallery, for want of a picture
    // directory, the Windows directory's pictures.
    void settingsThatCannotBeSaved() const
    {
        fs::create_directories(windowsDirectory());
        WriteSolidBmp(windowsDirectory() / "SEA.BMP", 16, 12, 0x1060A0);
        ASSERT_EQ(mkfifo(settings().c_str(), 0644), 0);
    }
};

struct TwoSignalsRow {
    const char* name;
    int first;
    int second;
};

void PrintTo(const TwoSignalsRow& row, std::ostream* out)
{
    *out << row.name;
}

class TwoSignalsTest : public SessionEndTest,
                       public ::testing::WithParamInterface<TwoSignalsRow> {};

// A FIFO as the settings file cannot be saved: the first signal's exit sequence shows its
// message (on standard error too) and waits; the second ends the program with nothing answered.
TEST_P(TwoSignalsTest, TheSecondEndsTheProgramWhileTheFailedSaveWaitsForAnAnswer)
{
    const TwoSignalsRow& row = GetParam();
    settingsThatCannotBeSaved();
    StartedProgram program;
    start(program);

    program.signal(row.first);
    ASSERT_TRUE(waitForError(kNotSaved)) << "the failed save was not reported";
    EXPECT_FALSE(program.waitForEnd(0).has_value()) << "the message did not wait";
    const auto second = std::chrono::steady_clock::now();
    program.signal(row.second);
    const std::optional<int> status = program.waitForEnd(kHangSeconds);
    ASSERT_TRUE(status.has_value()) << "the second signal did not end the program";
    RecordProperty("MillisecondsFromTheSecondSignalToTheEnd",
                   int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - second)
                           .count()));
    EXPECT_EQ(*status, 128 + row.second) << "not ended by the second signal";
    EXPECT_EQ(occurrences(readFile(errors()), kNotSaved), 1u);
    struct stat st;
    ASSERT_EQ(lstat(settings().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

const TwoSignalsRow kTwoSignals[] = {
    {"TermTwice", SIGTERM, SIGTERM},
    {"HangUpThenTerm", SIGHUP, SIGTERM},
    {"TermThenHangUp", SIGTERM, SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Signals, TwoSignalsTest, ::testing::ValuesIn(kTwoSignals),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Ending { HangUp, DisplayKilled };

struct SavedEndRow {
    const char* name;
    Ending ending;
    bool settingsWritable;  // else a FIFO stands in the settings file's place
};

void PrintTo(const SavedEndRow& row, std::ostream* out)
{
    *out << row.name;
}

class SavedEndTest : public SessionEndTest, public ::testing::WithParamInterface<SavedEndRow> {};

// The exit sequence runs to its end: the settings are saved, or where they cannot be, the
// program says so on standard error and ends all the same, with no message box left waiting
// once the display is gone.
TEST_P(SavedEndTest, TheProgramEndsWithItsSettingsSaved)
{
    const SavedEndRow& row = GetParam();
    writePictures(2);
    if (row.settingsWritable) {
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 1\n; the user's own\n");
    } else {
        settingsThatCannotBeSaved();
    }
    std::optional<XvfbServer> server;
    StartedProgram::Changes changes;
    if (row.ending == Ending::DisplayKilled) {
        if (!XvfbServer::executable())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        server.emplace();
        ASSERT_TRUE(server->start()) << "Xvfb did not start";
        changes = {
            {"DISPLAY", server->display()}, {"QT_QPA_PLATFORM", "xcb"}, {"MURALO_DESKTOP", "x11"}};
    }
    StartedProgram program;
    start(program, changes);

    if (row.ending == Ending::HangUp)
        program.signal(SIGHUP);
    else
        server->stop();
    if (!row.settingsWritable) {
        // Only a message box that nobody can answer would keep it from ending.
        ASSERT_TRUE(waitForError(kNotSaved)) << "the failed save was not reported";
        if (row.ending == Ending::HangUp)
            program.signal(SIGTERM);
    }
    const std::optional<int> status = program.waitForEnd(kHangSeconds);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    if (!row.settingsWritable) {
        EXPECT_NE(*status, 0) << "a failed save ended as a success";
        return;
    }
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(readFile(errors()).find("muralo:"), std::string::npos) << readFile(errors());
    const std::string saved = readFile(settings());
    EXPECT_NE(saved.find("DataPath=" + dosPath(pictureDirectory()) + "\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("\nSlideShowTime= 1\n"), std::string::npos) << "not saved: " << saved;
    EXPECT_NE(saved.find("; the user's own\n"), std::string::npos) << saved;
}

const SavedEndRow kSavedEnds[] = {
    {"HangUp", Ending::HangUp, true},
    {"DisplayKilled", Ending::DisplayKilled, true},
    {"HangUpWithSettingsThatCannotBeSaved", Ending::HangUp, false},
    {"DisplayKilledWithSettingsThatCannotBeSaved", Ending::DisplayKilled, false},
};

INSTANTIATE_TEST_SUITE_P(Endings, SavedEndTest, ::testing::ValuesIn(kSavedEnds),
                         [](const auto& info) { return std::string(info.param.name); });

// Four instances ended together, each holding the file's lock for a while as it saves (the
// fault seam), under a limit on waiting without progress shorter than the queue's whole wait:
// the last waits for far longer than the limit, and still every instance saves.
TEST_F(SessionEndTest, FourInstancesWaitForEachOthersSlowSavesAsLongAsTheyProgress)
{
    constexpr int kInstances = 4;
    constexpr auto kHeld = std::chrono::milliseconds(1500);
    constexpr auto kStallLimit = std::chrono::milliseconds(3000);
    static_assert((kInstances - 1) * kHeld > kStallLimit);
    writePictures(2);
    const std::string user = "[UserNotes]\nNote=the user's own\n";
    std::vector<std::unique_ptr<StartedProgram>> programs;
    for (int i = 0; i < kInstances; ++i) {
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= " + std::to_string(i) + "\n" + user);
        programs.push_back(std::make_unique<StartedProgram>());
        start(*programs.back(),
              {{"MURALO_TEST_PROFILE_LOCKED_DELAY_MS", std::to_string(kHeld.count())},
               {"MURALO_TEST_PROFILE_LOCK_STALL_MS", std::to_string(kStallLimit.count())}});
    }
    const auto ended = std::chrono::steady_clock::now();
    for (const auto& program : programs)
        program->terminate();
    for (int i = 0; i < kInstances; ++i) {
        const std::optional<int> status = programs[size_t(i)]->waitForEnd(kHangSeconds);
        ASSERT_TRUE(status.has_value()) << "instance " << i << " did not end";
        EXPECT_EQ(*status, 0) << "instance " << i << " failed to save";
    }
    EXPECT_GE(std::chrono::steady_clock::now() - ended, kInstances * kHeld)
        << "the saves did not hold the lock one after another";
    EXPECT_EQ(readFile(errors()).find("muralo:"), std::string::npos) << readFile(errors());
    const std::string saved = readFile(settings());
    EXPECT_EQ(occurrences(saved, user), 1u) << saved;
    for (const char* key : {"\nDataPath=", "\nImageValue=", "\nSlideShowTime=", "\nMainTop="})
        EXPECT_EQ(occurrences(saved, key), 1u) << key + 1 << " in " << saved;
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
}

}  // namespace
