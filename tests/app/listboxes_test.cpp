// The drive, directory and file lists against a temporary tree reached through drive links of
// a temporary Windows directory.

#include "platform/forms/form.h"
#include "platform/forms/listboxes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// c: and d: are ready drives, x: a link to a directory that does not exist. The current
// directory is C:\Pics while a test runs.
class ListBoxTest : public ::testing::Test {
protected:
    // Builds the tree that the tests expect by exact name. A directory is made before the links
    // and files put inside it, and the current directory moves into Pics last, once Pics exists.
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern is a writable array and
        // holds the real name afterwards.
        char pattern[] = "/tmp/muralo-lists-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        previousDirectory_ = fs::current_path();
        // The setenv below may invalidate the pointer getenv returns, so the value is copied. A
        // null pointer records that the variable was unset, which differs from set but empty.
        const char* windir = std::getenv("MURALO_WINDIR");
        previousWindir_ = windir ? std::make_unique<std::string>(windir) : nullptr;

        const fs::path dosDevices = root_ / "windows" / "dosdevices";
        fs::create_directories(dosDevices);
        // A symlink can be made before its target exists. c: and d: get their targets further
        // down; "missing" is not created, which is what makes x: a drive that is not ready.
        fs::create_directory_symlink(root_ / "cdrive", dosDevices / "c:");
        fs::create_directory_symlink(root_ / "ddrive", dosDevices / "d:");
        fs::create_directory_symlink(root_ / "missing", dosDevices / "x:");
        setenv("MURALO_WINDIR", (root_ / "windows").c_str(), 1);

        // Mixed letter case shows whether sorting ignores case: by byte value Beta would come
        // before alpha. Names starting with a dot are the hidden ones.
        for (const char* dir : {"Pics/Album", "Pics/.thumbs", "alpha", "Beta", "zeta", ".git"})
            fs::create_directories(root_ / "cdrive" / dir);
        fs::create_directories(root_ / "ddrive" / "Other");
        // Points back at the root of the drive, so C:\loop\loop\Pics leads to the same directory
        // as C:\Pics yet has to keep its own spelling.
        fs::create_directory_symlink(root_ / "cdrive", root_ / "cdrive" / "loop");
        fs::create_directory_symlink(root_ / "cdrive" / "alpha",
                                     root_ / "cdrive" / "Pics" / "linked");
        for (const char* file : {"file.txt", "Pics/Sea.bmp", "Pics/land.BMP", "Pics/.hidden.bmp",
                                 "Pics/notes.txt", "Pics/Album/deep.bmp"})
            std::ofstream(root_ / "cdrive" / file) << "x";
        fs::current_path(root_ / "cdrive" / "Pics");
    }

    void TearDown() override
    {
        // Done before the removal, so that the process does not stand in a directory being
        // deleted.
        fs::current_path(previousDirectory_);
        if (previousWindir_)
            setenv("MURALO_WINDIR", previousWindir_->c_str(), 1);
        else
            unsetenv("MURALO_WINDIR");
        // With an error code remove_all reports trouble without throwing, so a leftover does not
        // fail the test. It removes symlinks without following them, so loop does not lead it
        // round.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The cast is unchecked. It holds for the directory and file lists; the drive list is a
    // QComboBox and must not be passed here.
    static QListWidget* listOf(const Control& control)
    {
        return static_cast<QListWidget*>(control.widget());
    }

    // Reads the rows as the user sees them. For a directory list these are bare names, the way
    // down included, while the control's own list() gives full paths.
    static std::vector<std::string> itemTexts(const QListWidget* list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }

    fs::path root_;
    fs::path previousDirectory_;
    std::unique_ptr<std::string> previousWindir_;
    // Outlives the controls given to it, which are locals of the tests.
    Form form_;
};

}  // namespace

// Index -1 stands for the open directory itself; its subdirectories count from 0, and the
// directories above it are -2 and lower.
TEST_F(ListBoxTest, DirectoryListStartsOnTheCurrentDirectory)
{
    DirListBox dir(form_);
    EXPECT_EQ(dir.path(), "C:\\Pics");
    EXPECT_EQ(dir.highlighted(), "C:\\Pics");
    EXPECT_EQ(dir.listIndex(), -1);
}

// Each case starts a new control on D:\Other, so that a successful opening is a real change and a
// refusal can be seen to leave the old path.
TEST_F(ListBoxTest, DirectoryListOpensPathsLikeDos)
{
    struct Case {
        const char* name;
        const char* input;
        bool opens;
        // Null when the directory does not open; the check below then compares with D:\Other
        // instead.
        const char* path;
    };
    const Case cases[] = {
        {"root", "C:\\", true, "C:\\"},
        {"trailing backslash names the same directory", "C:\\Pics\\", true, "C:\\Pics"},
        {"letters match case-blind, shown as spelt on disk", "c:\\PICS\\album", true,
         "C:\\Pics\\Album"},
        {"bare drive of the current directory opens it", "c:", true, "C:\\Pics"},
        {"bare other drive opens its root", "D:", true, "D:\\"},
        {"dot-dot climbs", "C:\\Pics\\Album\\..", true, "C:\\Pics"},
        {"dot-dot stops at the root", "C:\\..\\..\\Beta", true, "C:\\Beta"},
        {"no drive letter is the current drive", "\\zeta", true, "C:\\zeta"},
        {"relative to the drive's current directory", "c:Album", true, "C:\\Pics\\Album"},
        {"a link to a directory is a directory", "C:\\Pics\\linked", true, "C:\\Pics\\linked"},
        {"missing directory", "C:\\nothere", false, nullptr},
        {"a file is not a directory", "C:\\file.txt", false, nullptr},
        {"drive whose target is missing", "x:\\", false, nullptr},
        {"drive without a link", "q:\\", false, nullptr},
    };
    for (const Case& c : cases) {
        DirListBox dir(form_);
        ASSERT_TRUE(dir.setPath("D:\\Other")) << c.name;
        int changes = 0;
        // Attached after the first setPath, so the move to D:\Other is not counted.
        dir.Change = [&] { ++changes; };
        EXPECT_EQ(dir.setPath(c.input), c.opens) << c.name;
        EXPECT_EQ(dir.path(), c.opens ? c.path : "D:\\Other") << c.name;
        EXPECT_EQ(changes, c.opens ? 1 : 0) << c.name;
    }
}

// Both spellings resolve to the directory already open, so setPath returns true while Change stays
// silent.
TEST_F(ListBoxTest, ReopeningTheOpenDirectoryRaisesNoChange)
{
    DirListBox dir(form_);
    int changes = 0;
    dir.Change = [&] { ++changes; };
    EXPECT_TRUE(dir.setPath("C:\\Pics\\"));
    EXPECT_TRUE(dir.setPath("c:\\pics"));
    EXPECT_EQ(changes, 0);
}

// The way down from the root with open folders, then the subdirectories sorted case-blind,
// without hidden ones or files; a link back up the tree is one more entry and nothing more.
TEST_F(ListBoxTest, DirectoryListShowsTheWayDownAndOneLevelOfSubdirectories)
{
    DirListBox dir(form_);
    ASSERT_TRUE(dir.setPath("C:\\"));
    EXPECT_EQ(itemTexts(listOf(dir)),
              (std::vector<std::string>{"c:\\", "alpha", "Beta", "loop", "Pics", "zeta"}));
    EXPECT_EQ(dir.listCount(), 5);
    EXPECT_EQ(dir.list(-1), "C:\\");
    EXPECT_EQ(dir.list(1), "C:\\Beta");

    // The way down takes rows 0 to 3 and the subdirectories rows 4 and 5. Negative indexes climb
    // from the open directory: -1 is row 3, -2 the second loop in row 2, -4 the root in row 0.
    // Both -5 and 2 lie outside and give an empty string.
    ASSERT_TRUE(dir.setPath("C:\\loop\\loop\\Pics"));
    EXPECT_EQ(itemTexts(listOf(dir)),
              (std::vector<std::string>{"c:\\", "loop", "loop", "Pics", "Album", "linked"}));
    EXPECT_EQ(dir.list(-1), "C:\\loop\\loop\\Pics");
    EXPECT_EQ(dir.list(-2), "C:\\loop\\loop");
    EXPECT_EQ(dir.list(-4), "C:\\");
    EXPECT_EQ(dir.list(-5), "");
    EXPECT_EQ(dir.list(0), "C:\\loop\\loop\\Pics\\Album");
    EXPECT_EQ(dir.list(2), "");
    EXPECT_EQ(listOf(dir)->currentRow(), 3) << "the open directory is highlighted";
}

TEST_F(ListBoxTest, ArrowsAndClicksHighlightWithoutOpening)
{
    DirListBox dir(form_);
    QListWidget* list = listOf(dir);
    int changes = 0;
    dir.Change = [&] { ++changes; };

    // The rows are c:\, Pics, Album and linked, with Pics highlighted at first. Down goes to
    // Album, index 0; two Ups pass Pics and reach the root; row 3 is linked.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(dir.highlighted(), "C:\\Pics\\Album");
    EXPECT_EQ(dir.listIndex(), 0);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(dir.highlighted(), "C:\\");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(3)).center());
    EXPECT_EQ(dir.highlighted(), "C:\\Pics\\linked");
    EXPECT_EQ(dir.path(), "C:\\Pics");
    EXPECT_EQ(changes, 0);
}

TEST_F(ListBoxTest, EnterAndDoubleClickOpenTheHighlightedEntry)
{
    DirListBox dir(form_);
    QListWidget* list = listOf(dir);
    int changes = 0;
    dir.Change = [&] { ++changes; };

    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dir.path(), "C:\\Pics\\Album");
    EXPECT_EQ(changes, 1);

    // Opening Album refilled the same list widget, so the position of row 0 is asked for only now.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(dir.path(), "C:\\");
    EXPECT_EQ(dir.highlighted(), "C:\\");
    EXPECT_EQ(changes, 2);
}

TEST_F(ListBoxTest, SetListIndexHighlights)
{
    DirListBox dir(form_);
    dir.setListIndex(1);
    EXPECT_EQ(dir.highlighted(), "C:\\Pics\\linked");
    dir.setListIndex(-2);
    EXPECT_EQ(dir.highlighted(), "C:\\");
    dir.setListIndex(7);
    EXPECT_EQ(dir.highlighted(), "C:\\") << "an index beyond the list changes nothing";
    EXPECT_EQ(dir.path(), "C:\\Pics");
}

// The text in brackets is the name of the directory the link points to. x: stays in the list
// although its target is missing.
TEST_F(ListBoxTest, DriveListShowsEveryLinkAndStartsOnTheCurrentDrive)
{
    DriveListBox drive(form_);
    ASSERT_EQ(drive.listCount(), 3);
    EXPECT_EQ(drive.list(0), "c: [cdrive]");
    EXPECT_EQ(drive.list(1), "d: [ddrive]");
    EXPECT_EQ(drive.list(2), "x:") << "a drive that is not ready has no name";
    EXPECT_EQ(drive.drive(), "c:");
    EXPECT_EQ(static_cast<QComboBox*>(drive.widget())->currentIndex(), 0);
    EXPECT_GT(drive.height(), 0) << "it keeps the natural height of one line";
}

TEST_F(ListBoxTest, ChoosingADriveFromCode)
{
    struct Case {
        const char* name;
        const char* text;
        bool chosen;
        const char* drive;
        int changes;
    };
    const Case cases[] = {
        {"first two characters of a path", "D:\\Other\\", true, "d:", 1},
        {"lower case", "d:", true, "d:", 1},
        {"the drive already chosen", "C:\\Pics", true, "c:", 0},
        {"no drive letter: the current drive", "\\", true, "c:", 0},
        {"not ready", "X:\\", false, "c:", 0},
        {"no such drive", "q:", false, "c:", 0},
    };
    for (const Case& c : cases) {
        DriveListBox drive(form_);
        int changes = 0;
        drive.Change = [&] { ++changes; };
        EXPECT_EQ(drive.setDrive(c.text), c.chosen) << c.name;
        EXPECT_EQ(drive.drive(), c.drive) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        const int shown = static_cast<QComboBox*>(drive.widget())->currentIndex();
        // The combo box must agree with the property, also after a refusal.
        EXPECT_EQ(drive.list(shown).substr(0, 2), c.drive) << c.name;
    }
}

// The user may pick a drive that is not ready: the change says so to whoever opens it.
TEST_F(ListBoxTest, TheUserChoosesWithTheArrowKeys)
{
    DriveListBox drive(form_);
    QComboBox* combo = static_cast<QComboBox*>(drive.widget());
    std::vector<std::string> seen;
    // Reading the drive inside the handler shows that the new one is in place before Change is
    // raised. x: is accepted here, though setDrive refuses it from code.
    drive.Change = [&] { seen.push_back(drive.drive()); };
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(seen, (std::vector<std::string>{"d:", "x:"}));
    EXPECT_EQ(drive.drive(), "x:");
}

TEST_F(ListBoxTest, ALinkAddedLaterIsFound)
{
    DriveListBox drive(form_);
    // Made after the control, so setDrive has to look at the links again. The new drive goes in by
    // letter, e: taking index 2 ahead of x:.
    fs::create_directory_symlink(root_ / "ddrive" / "Other",
                                 root_ / "windows" / "dosdevices" / "e:");
    EXPECT_TRUE(drive.setDrive("e:"));
    EXPECT_EQ(drive.listCount(), 4);
    EXPECT_EQ(drive.list(2), "e: [Other]");
}

TEST_F(ListBoxTest, FileListShowsTheOrdinaryFilesThatMatch)
{
    FileListBox files(form_);
    EXPECT_EQ(files.path(), "C:\\Pics");
    struct Case {
        const char* name;
        const char* path;
        const char* pattern;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"bitmaps, any letter case, no hidden ones", "C:\\Pics", "*.bmp", {"land.BMP", "Sea.bmp"}},
        {"path with a trailing backslash", "C:\\Pics\\", "*.bmp", {"land.BMP", "Sea.bmp"}},
        {"every file, no directories", "C:\\Pics", "*.*", {"land.BMP", "notes.txt", "Sea.bmp"}},
        {"a root", "C:\\", "*.*", {"file.txt"}},
        {"no match", "D:\\Other", "*.bmp", {}},
        {"missing directory", "C:\\nothere", "*.bmp", {}},
        {"drive not ready", "X:\\", "*.bmp", {}},
    };
    // One control serves all the cases, so each must replace what the case before it listed. An
    // unusable path shows as an empty list.
    for (const Case& c : cases) {
        files.setPattern(c.pattern);
        files.setPath(c.path);
        std::vector<std::string> listed;
        for (int i = 0; i < files.listCount(); ++i)
            listed.push_back(files.list(i));
        EXPECT_EQ(listed, c.expected) << c.name;
        EXPECT_EQ(itemTexts(listOf(files)), c.expected) << c.name << " (shown)";
    }
}

TEST_F(ListBoxTest, FileListTakesNoFocus)
{
    FileListBox files(form_);
    // Giving it a tab index must not bring it into the Tab order.
    files.setTabIndex(3);
    EXPECT_EQ(files.widget()->focusPolicy(), Qt::NoFocus);
}
