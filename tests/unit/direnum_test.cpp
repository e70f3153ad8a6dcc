/*
 * Checks the directory listing that Dir gives for a DOS pattern and an attribute mask against real
 * files, links, a pipe and a socket laid out under drive d:. Dir with a pattern starts a listing
 * and Dir without arguments continues it, so the listing under way is state shared between calls;
 * the fixture's helper walks it to the empty name and the tests compare the whole vector, order
 * included. The later tests start a reading with PrefetchDir and then tell, from counters compared
 * before and after, whether Dir used that reading or went to the directory again. Those tests
 * depend on the directory's modification time, which their fixture sets back by an hour.
 */
#include "platform/runtime.h"
#include "platform/utf8.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// The drive d: with a picture directory full of things that are not pictures.
class DirTest : public platformtest::PlatformFixture {
protected:
    // Each name put in d/pics is there to be listed or to be left out for one particular reason,
    // so adding a name that matches *.bmp changes the expected lists of several tests.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDrive('d', "d");
        // Nothing here writes below "gone"; the pattern table uses N: for the drive that is not
        // ready and expects an empty list from it.
        makeDrive('n', "gone");
        // Near misses stand among the matches: "bmp" has no dot and "a.bmpx" goes on after the
        // extension. The name holding a backslash is in no expected list, as a backslash separates
        // directories in a DOS path. The byte FF occurs nowhere in UTF-8, yet that name is
        // expected.
        for (const char* name :
             {"b.bmp", "A.BMP", "a.bmp", "c.Bmp", "Z.bmp", "_u.bmp", "\u00E4.bmp", "\u00C4.bmp",
              "notes.txt", "bmp", "a.bmpx", ".hidden.bmp", "back\\slash.bmp", "bad\xFF.bmp"})
            writeFile(std::string("d/pics/") + name, "x");
        // Directories whose names fit the bitmap pattern, one plain and one with a leading dot,
        // show that the mask and not the name keeps them out.
        makeDir("d/pics/x.bmp");
        makeDir("d/pics/.cache.bmp");
        // Link targets are relative, so they resolve from d/pics. The link to a.bmp counts as an
        // ordinary file, the one to x.bmp as a directory, and the one to a missing name is listed
        // under neither mask.
        std::filesystem::create_symlink("a.bmp", path("d/pics/link.bmp"));
        std::filesystem::create_symlink("x.bmp", path("d/pics/dirlink.bmp"));
        std::filesystem::create_symlink("missing", path("d/pics/dead.bmp"));
        // A pipe and a socket are neither regular files nor directories, so their names match the
        // pattern but appear in no expected list.
        mkfifo(path("d/pics/pipe.bmp").c_str(), 0644);
        bindSocket(path("d/pics/sock.bmp"));
    }
    void TearDown() override
    {
        // The descriptor is still -1 if no socket was made, and then there is nothing to close.
        if (socketFd >= 0)
            close(socketFd);
        PlatformFixture::TearDown();
    }

    // Binding the socket is what creates its entry in the directory. The function returns void
    // because the ASSERT macros return from it on failure; they leave this function only, and
    // SetUp would go on.
    void bindSocket(const std::string& where)
    {
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that at least one zero byte of the cleared address stays behind the
        // path: copy writes no terminating NUL.
        ASSERT_LT(where.size(), sizeof address.sun_path);
        where.copy(address.sun_path, where.size());
        ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

    // Collects one whole listing. The first Dir call carries the pattern, the following ones carry
    // nothing and go on with it, and the empty name ends the loop; a pattern that matches nothing
    // ends it at once and gives an empty vector.
    static std::vector<std::string> all(const std::string& pattern, int attributes)
    {
        std::vector<std::string> names;
        for (std::string name = Dir(pattern, attributes); !name.empty(); name = Dir())
            names.push_back(name);
        return names;
    }

    // Held open from SetUp to TearDown; -1 means none.
    int socketFd = -1;
};

using Names = std::vector<std::string>;

// Worked through: "b.bmp" precedes "bad\xFF.bmp" because "." (2E) is below "A" (41). The two
// umlaut names fold alike, so their bytes decide, C3 84 before C3 A4.
TEST_F(DirTest, MaskZeroListsOrdinaryFilesInCaseBlindOrder)
{
    // Ties of letter case by byte order; "_" after the letters, as in upper case on NTFS; a name
    // under another encoding is listed too.
    const Names expected = {"A.BMP",    "a.bmp", "b.bmp",  "bad\xFF.bmp", "c.Bmp",
                            "link.bmp", "Z.bmp", "_u.bmp", "\u00C4.bmp",  "\u00E4.bmp"};
    EXPECT_EQ(all("D:\\PICS\\*.bmp", 0), expected);
    EXPECT_EQ(all("d:\\pics\\*.BMP", 0), expected);
}

// The directory bit adds directories to the ordinary files instead of replacing them. A dot
// directory needs both bits: .cache.bmp disappears once only the hidden bit is given. The pattern
// ".*" would also fit "." and "..", which must not show up.
TEST_F(DirTest, AttributeBitsAddHiddenNamesAndDirectories)
{
    const Names directories = all("D:\\PICS\\*.bmp", kAttrDirectory);
    const Names expectedDirectories = {"A.BMP", "a.bmp",       "b.bmp",      "bad\xFF.bmp",
                                       "c.Bmp", "dirlink.bmp", "link.bmp",   "x.bmp",
                                       "Z.bmp", "_u.bmp",      "\u00C4.bmp", "\u00E4.bmp"};
    EXPECT_EQ(directories, expectedDirectories);
    const Names hidden = all("D:\\PICS\\.*", kAttrHidden | kAttrDirectory);
    EXPECT_EQ(hidden, (Names{".cache.bmp", ".hidden.bmp"}));
    EXPECT_EQ(all("D:\\PICS\\.*", kAttrHidden), (Names{".hidden.bmp"}));
}

// One pattern asked with mask 0 against the files of d/small; an empty list of names stands for a
// listing that ends at its first call.
struct PatternCase {
    const char* name;
    const char* pattern;
    Names names;
};

const PatternCase kPatternCases[] = {
    {"extension", "D:\\small\\*.bmp", {"a.bmp", "ab.bmp"}},
    {"one character", "D:\\small\\?.BMP", {"a.bmp"}},
    {"prefix", "D:\\small\\a*", {"a.bmp", "ab.bmp", "Ab.Txt"}},
    {"star anywhere", "D:\\small\\*b*", {"a.bmp", "ab.bmp", "Ab.Txt"}},
    {"question marks in the extension", "D:\\small\\*.t?t", {"Ab.Txt", "x.txt"}},
    {"star-dot-star takes names without a dot",
     "D:\\small\\*.*",
     {"a.bmp", "ab.bmp", "Ab.Txt", "README", "x.txt", "\u00E4rger.doc"}},
    {"star", "D:\\small\\*", {"a.bmp", "ab.bmp", "Ab.Txt", "README", "x.txt", "\u00E4rger.doc"}},
    {"directory alone",
     "D:\\small\\",
     {"a.bmp", "ab.bmp", "Ab.Txt", "README", "x.txt", "\u00E4rger.doc"}},
    {"plain name case-blind", "D:\\SMALL\\readme", {"README"}},
    {"case-blind beyond ASCII", "D:\\small\\\u00C4*", {"\u00E4rger.doc"}},
    {"no match", "D:\\small\\nothing*", {}},
    {"directory missing", "D:\\none\\*.bmp", {}},
    {"drive not ready", "N:\\*.bmp", {}},
    {"drive without a link", "Q:\\*.bmp", {}},
};

TEST_F(DirTest, MatchesWildcardsCaseBlind)
{
    // Written in an order other than the expected one, so the results cannot be right just by
    // order of creation. In the sorted lists "a.bmp" precedes "ab.bmp" since "." is below "B", and
    // "Ab.Txt" follows "ab.bmp" since "T" is above "B".
    for (const char* name : {"a.bmp", "ab.bmp", "README", "x.txt", "Ab.Txt", "\u00E4rger.doc"})
        writeFile(std::string("d/small/") + name, "x");
    for (const PatternCase& c : kPatternCases)
        EXPECT_EQ(all(c.pattern, 0), c.names) << c.name;
}

// Names written under another encoding: each byte that is no UTF-8 is one character for "?",
// matches itself alone, and sorts after every character.
TEST_F(DirTest, AByteThatIsNoUtf8IsOneCharacterSortedLast)
{
    // E9 opens a three-byte UTF-8 sequence, but "y" cannot continue it, so the byte stands alone.
    // The name with two such bytes has two characters between x and y, which is why "x?y.txt"
    // leaves it out.
    for (const char* name :
         {"x\xE9y.txt", "x\xFFy.txt", "x\u00E9y.txt", "xzy.txt", "x\xE9\xE9y.txt"})
        writeFile(std::string("d/odd/") + name, "x");
    EXPECT_EQ(all("D:\\ODD\\x?y.txt", 0),
              (Names{"xzy.txt", "x\u00E9y.txt", "x\xE9y.txt", "x\xFFy.txt"}));
    // The properly encoded U+00E9 is the bytes C3 A9, so a pattern holding the lone byte E9 must
    // not find it.
    EXPECT_EQ(all("D:\\ODD\\x\xE9*", 0), (Names{"x\xE9y.txt", "x\xE9\xE9y.txt"}));
    EXPECT_EQ(all("D:\\ODD\\X\xFFY.TXT", 0), (Names{"x\xFFy.txt"}));
}

TEST_F(DirTest, PatternWithoutDriveIsInTheCurrentDirectory)
{
    // Two forms without a drive letter: a bare pattern is looked up in the working directory
    // itself, and one beginning with a backslash starts from the root of the drive that holds the
    // working directory, here d:.
    writeFile("d/small/one.bmp", "x");
    ASSERT_EQ(chdir(path("d/small").c_str()), 0);
    EXPECT_EQ(all("*.bmp", 0), (Names{"one.bmp"}));
    EXPECT_EQ(all("\\SMALL\\*.bmp", 0), (Names{"one.bmp"}));
}

TEST_F(DirTest, NextCallsEndWithEmptyNamesAndANewPatternStartsOver)
{
    // The first listing is left with names still to come, b.bmp among them. The pattern "c*" has
    // to drop those, so the call after its only match gives the end and not a leftover.
    EXPECT_EQ(Dir("D:\\PICS\\?.bmp", 0), "A.BMP");
    EXPECT_EQ(Dir(), "a.bmp");
    EXPECT_EQ(Dir("D:\\PICS\\c*", 0), "c.Bmp");
    EXPECT_EQ(Dir(), "");
    EXPECT_EQ(Dir(), "") << "the end stays the end";
    EXPECT_EQ(Dir("D:\\none\\*", 0), "");
    EXPECT_EQ(Dir(), "") << "a failed start leaves nothing of the previous listing";
}

// Files are created from the highest number down, so creation order is the reverse of the expected
// one, and the extension's case alternates to show that it does not group the names. Five digits
// with leading zeros make text order equal number order.
TEST_F(DirTest, ManyEntriesAreAllListedInOrder)
{
    constexpr int kCount = 3000;
    for (int i = kCount - 1; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "d/many/P%05d.%s", i, i % 2 ? "bmp" : "BMP");
        writeFile(name, "");
    }
    const Names names = all("D:\\MANY\\*.bmp", 0);
    // Stops here on a wrong count, because the loop below indexes names up to kCount.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "P%05d.%s", i, i % 2 ? "bmp" : "BMP");
        ASSERT_EQ(names[static_cast<std::size_t>(i)], name) << i;
    }
}

// Rows whose order or membership a listing that sorts on bytes could get wrong: names equal
// but for letter case, letters whose folded form is another script's or ASCII, characters
// whose UTF-8 and UTF-16 orders differ, wildcard characters inside names, and the kinds of
// entry that are not ordinary files.
struct OrderCase {
    const char* name;
    std::vector<const char*> files;
    const char* pattern;
    Names expected;
};

// Ties show in the Kelvin row: "K" (4B), "k" (6B) and U+212A (E2 84 AA) share one folded form and
// come out by those bytes. In the row beyond U+FFFF, UTF-16 would begin U+1F600 with the unit
// D83D, below FF5E, while as a character number it is the larger.
const OrderCase kOrderCases[] = {
    {"letter case alone: ties by bytes",
     {"b.bmp", "a.bmp", "B.bmp", "A.bmp"},
     "*.bmp",
     {"A.bmp", "a.bmp", "B.bmp", "b.bmp"}},
    {"Kelvin sign folds to K",
     {"\u212A.bmp", "k.bmp", "K.bmp", "j.bmp", "L.bmp"},
     "*.BMP",
     {"j.bmp", "K.bmp", "k.bmp", "\u212A.bmp", "L.bmp"}},
    {"long s folds to S",
     {"\u017F.bmp", "t.bmp", "s.bmp", "S.bmp"},
     "*.bmp",
     {"S.bmp", "s.bmp", "\u017F.bmp", "t.bmp"}},
    {"the three sigmas meet",
     {"\u03C3.bmp", "\u03C2.bmp", "\u03A3.bmp", "\u03A4.bmp"},
     "*.bmp",
     {"\u03A3.bmp", "\u03C2.bmp", "\u03C3.bmp", "\u03A4.bmp"}},
    {"accented letters after every ASCII letter",
     {"f.bmp", "\u00E9.bmp", "E.bmp", "z.bmp"},
     "*.bmp",
     {"E.bmp", "f.bmp", "z.bmp", "\u00E9.bmp"}},
    {"underscore after the letters, as in upper case",
     {"_a.bmp", "Z.bmp", "a.bmp"},
     "*.bmp",
     {"a.bmp", "Z.bmp", "_a.bmp"}},
    {"characters beyond U+FFFF after U+FF5E (UTF-16 would put them first)",
     {"\U0001F600.bmp", "\uFF5E.bmp", "\u3042.bmp"},
     "*.bmp",
     {"\u3042.bmp", "\uFF5E.bmp", "\U0001F600.bmp"}},
    {"a shorter name before its continuations",
     {"ab.bmp", "a.bmp", "a.bmpx", "a"},
     "a*",
     {"a", "a.bmp", "a.bmpx", "ab.bmp"}},
    {"a star in a name does not stop the pattern's star",
     {"*x.bmp", "*.bmp", "y.bmp"},
     "*.bmp",
     {"*.bmp", "*x.bmp", "y.bmp"}},
    {"a question mark takes one character, whatever its bytes",
     {"a.bmp", "\u00E4.bmp", "\U0001F600.bmp", "ab.bmp", "?.bmp"},
     "?.bmp",
     {"?.bmp", "a.bmp", "\u00E4.bmp", "\U0001F600.bmp"}},
};

TEST_F(DirTest, OrderAndMembershipTable)
{
    int row = 0;
    for (const OrderCase& c : kOrderCases) {
        // Each row has a directory of its own, since files left from an earlier row could match
        // the next pattern. The first row writes to d/order0; row is already 1 when the DOS path
        // is built, hence the row - 1 there.
        const std::string directory = "d/order" + std::to_string(row++);
        makeDir(directory);
        for (const char* file : c.files)
            writeFile(directory + "/" + file, "x");
        const std::string dos = "D:\\ORDER" + std::to_string(row - 1) + "\\" + c.pattern;
        EXPECT_EQ(all(dos, 0), c.expected) << c.name;
    }
}

TEST_F(DirTest, KindsOfEntryUnderTheBitmapPattern)
{
    // Links are judged by what they finally lead to: chain.bmp goes through to-file.bmp to a
    // regular file and is listed as one, while to-folder.bmp needs the directory bit. The dead
    // link stays out under both masks.
    makeDir("d/kinds/folder.bmp");
    writeFile("d/kinds/file.bmp", "x");
    writeFile("d/kinds/elsewhere/target.bmp", "x");
    std::filesystem::create_symlink("file.bmp", path("d/kinds/to-file.bmp"));
    std::filesystem::create_symlink("elsewhere/target.bmp", path("d/kinds/to-other.bmp"));
    std::filesystem::create_symlink("folder.bmp", path("d/kinds/to-folder.bmp"));
    std::filesystem::create_symlink("nothing", path("d/kinds/dead.bmp"));
    std::filesystem::create_symlink("to-file.bmp", path("d/kinds/chain.bmp"));
    EXPECT_EQ(all("D:\\KINDS\\*.bmp", 0),
              (Names{"chain.bmp", "file.bmp", "to-file.bmp", "to-other.bmp"}));
    EXPECT_EQ(all("D:\\KINDS\\*.bmp", kAttrDirectory),
              (Names{"chain.bmp", "file.bmp", "folder.bmp", "to-file.bmp", "to-folder.bmp",
                     "to-other.bmp"}));
}

// Many names from a mix of scripts come out in the order of their folded characters, compared
// as numbers, with ties by their bytes.
TEST_F(DirTest, OrderIsThatOfTheFoldedCharacters)
{
    // Chosen so that short random names often collide when folded: k, K and U+212A, the three
    // sigmas, and upper and lower pairs in Latin, Cyrillic, fullwidth and beyond U+FFFF. No
    // surrogates are among them, so each one has a valid UTF-8 form.
    const char32_t alphabet[] = {U'a',    U'A',    U'k',    U'K',   U'z',   U'_',   U'0',   U'.',
                                 U'~',    0x00E4,  0x00C4,  0x00DF, 0x017F, 0x212A, 0x03C3, 0x03C2,
                                 0x03A3,  0x0430,  0x0410,  0x3042, 0x30A2, 0xFF21, 0xFF41, 0xFF5E,
                                 0x1F600, 0x10400, 0x10428, 0x0130, 0x0131, 0x1E9E};
    // A new seed for each run; the failure message prints it, and putting that number here repeats
    // the same names.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> length(1, 4);
    Names names;
    for (int i = 0; i < 1500; ++i) {
        std::u32string code;
        for (int n = length(random); n > 0; --n)
            code.push_back(alphabet[pick(random)]);
        std::string name = "n";  // a leading "." would make it a hidden name
        for (const char32_t c : code) {
            // Encodes one character as UTF-8 by its size. U+00E4 takes the second branch: E4 >> 6
            // is 3, giving C3, and E4 & 3F is 24, giving A4. U+1F600 takes the last one and
            // becomes F0 9F 98 80.
            if (c < 0x80) {
                name.push_back(char(c));
            } else if (c < 0x800) {
                name += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            } else if (c < 0x10000) {
                name += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)),
                         char(0x80 | (c & 0x3F))};
            } else {
                name += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                         char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            }
        }
        name += ".bmp";
        // Short names repeat by chance, and writing one twice still leaves a single file, so a
        // duplicate must not enter the expected list.
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            writeFile("d/mixed/" + name, "");
            names.push_back(name);
        }
    }
    // The expected order is built with the platform's own FoldedKey, so this test holds Dir to
    // that key and does not check the folding itself; the fixed tables above do that.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::u32string keyA = FoldedKey(a), keyB = FoldedKey(b);
        return keyA != keyB ? keyA < keyB : a < b;
    });
    EXPECT_EQ(all("D:\\MIXED\\*.BMP", 0), names) << "seed " << seed;
}

// A directory read ahead, its entries left alone for an hour: the name list as Dir gives it,
// from the one reading.
class PrefetchTest : public DirTest {
protected:
    void SetUp() override
    {
        DirTest::SetUp();
        makeSettledDirectory();
    }

    // d/ahead with three bitmaps, a text and a link to a bitmap elsewhere, its last change of
    // entries an hour ago.
    void makeSettledDirectory() const
    {
        // Clears what an earlier call or a test's change left behind, including a target.bmp that
        // has become a directory, so the function can be called again for each table row.
        std::filesystem::remove_all(path("d/ahead"));
        std::filesystem::remove_all(path("d/elsewhere"));
        for (const char* name : {"b.bmp", "A.BMP", "a.bmp", "notes.txt"})
            writeFile(std::string("d/ahead/") + name, "x");
        writeFile("d/elsewhere/target.bmp", "x");
        std::filesystem::create_symlink("../elsewhere/target.bmp", path("d/ahead/link.bmp"));
        // Has to come last, as creating any entry sets the directory's time to now. A recent time
        // would keep PrefetchDir from reading ahead.
        std::filesystem::last_write_time(
            path("d/ahead"), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
};

TEST_F(PrefetchTest, AnUnchangedDirectoryIsReadOnce)
{
    const Names expected = {"A.BMP", "a.bmp", "b.bmp", "link.bmp"};
    // Both counters are compared with their values from before, so readings made earlier do not
    // matter.
    const std::size_t reads = DirectoryReadsForTesting();
    const std::size_t taken = ReadingsAheadTakenForTesting();
    PrefetchDir("D:\\AHEAD\\*.bmp", 0);
    EXPECT_EQ(all("D:\\AHEAD\\*.bmp", 0), expected);
    EXPECT_EQ(DirectoryReadsForTesting(), reads + 1);
    EXPECT_EQ(ReadingsAheadTakenForTesting(), taken + 1);
    // The first Dir used up the reading, so the second must read the directory itself: reads rises
    // to 2 while taken stays at 1.
    EXPECT_EQ(all("D:\\AHEAD\\*.bmp", 0), expected) << "a reading ahead serves one Dir only";
    EXPECT_EQ(DirectoryReadsForTesting(), reads + 2);
}

// PrefetchDir is always given *.bmp and mask 0; pattern and attributes here are what Dir is asked
// for afterwards, once change has run.
struct ChangeCase {
    const char* name;
    std::function<void()> change;
    const char* pattern;
    int attributes;
    Names expected;
};

TEST_F(PrefetchTest, WhatChangedSinceIsReadAgain)
{
    const ChangeCase cases[] = {
        {"a name added",
         [this] { writeFile("d/ahead/c.bmp", "x"); },
         "D:\\AHEAD\\*.bmp",
         0,
         {"A.BMP", "a.bmp", "b.bmp", "c.bmp", "link.bmp"}},
        {"a name removed",
         [this] { std::filesystem::remove(path("d/ahead/b.bmp")); },
         "D:\\AHEAD\\*.bmp",
         0,
         {"A.BMP", "a.bmp", "link.bmp"}},
        {"a name renamed",
         [this] { std::filesystem::rename(path("d/ahead/b.bmp"), path("d/ahead/B2.bmp")); },
         "D:\\AHEAD\\*.bmp",
         0,
         {"A.BMP", "a.bmp", "B2.bmp", "link.bmp"}},
        {"a link's target replaced by a directory, its own directory untouched",
         [this] {
             // The entries of d/ahead stay as they were, and so does its time, so that time alone
             // cannot reveal this change; what the link leads to has to be looked at again.
             std::filesystem::remove(path("d/elsewhere/target.bmp"));
             makeDir("d/elsewhere/target.bmp");
         },
         "D:\\AHEAD\\*.bmp",
         0,
         {"A.BMP", "a.bmp", "b.bmp"}},
        {"another pattern asked for", [] {}, "D:\\AHEAD\\*.txt", 0, {"notes.txt"}},
        {"another mask asked for",
         [] {},
         "D:\\AHEAD\\*.bmp",
         kAttrDirectory,
         {"A.BMP", "a.bmp", "b.bmp", "link.bmp"}},
    };
    for (const ChangeCase& c : cases) {
        makeSettledDirectory();
        const std::size_t reads = DirectoryReadsForTesting();
        const std::size_t taken = ReadingsAheadTakenForTesting();
        PrefetchDir("D:\\AHEAD\\*.bmp", 0);
        // The reading must be complete before the change; otherwise it could already contain the
        // change and rightly be used.
        FinishPrefetchForTesting();
        c.change();
        EXPECT_EQ(all(c.pattern, c.attributes), c.expected) << c.name;
        // One reading ahead and one by Dir itself. For the row with another mask the names are the
        // same either way, as d/ahead holds no directory, so only these counts show that the
        // reading was not reused.
        EXPECT_EQ(DirectoryReadsForTesting(), reads + 2) << c.name;
        EXPECT_EQ(ReadingsAheadTakenForTesting(), taken) << c.name;
    }
}

// Here keep runs before the limit: with most at 2 and "a.bmp" refused, "b.bmp" moves up into the
// second place.
struct AheadCase {
    const char* name;
    const char* pattern;
    std::size_t most;
    std::function<bool(const std::string&)> keep;
    Names expected;
};

// The names read ahead as Dir will give them, filtered and cut, without taking the reading:
// the Dir after still takes it.
TEST_F(PrefetchTest, TheNamesReadAheadAreDirsFirstOnesAndTheReadingStays)
{
    const auto every = [](const std::string&) { return true; };
    const AheadCase cases[] = {
        {"all of them", "D:\\AHEAD\\*.bmp", 10, every, {"A.BMP", "a.bmp", "b.bmp", "link.bmp"}},
        {"the first two", "D:\\AHEAD\\*.bmp", 2, every, {"A.BMP", "a.bmp"}},
        {"those kept, counted after the filter",
         "D:\\AHEAD\\*.bmp",
         2,
         [](const std::string& name) { return name != "a.bmp"; },
         {"A.BMP", "b.bmp"}},
        {"none asked for", "D:\\AHEAD\\*.bmp", 0, every, {}},
    };
    for (const AheadCase& c : cases) {
        const std::size_t reads = DirectoryReadsForTesting();
        const std::size_t taken = ReadingsAheadTakenForTesting();
        PrefetchDir("D:\\AHEAD\\*.bmp", 0);
        EXPECT_EQ(NamesReadAhead(c.pattern, 0, c.most, c.keep), c.expected) << c.name;
        // Dir still gives all four names, so the filter and the limit touched only the copy handed
        // out, and the counts confirm a single reading.
        EXPECT_EQ(all("D:\\AHEAD\\*.bmp", 0), (Names{"A.BMP", "a.bmp", "b.bmp", "link.bmp"}))
            << c.name;
        EXPECT_EQ(DirectoryReadsForTesting(), reads + 1) << c.name;
        EXPECT_EQ(ReadingsAheadTakenForTesting(), taken + 1) << c.name;
    }
}

TEST_F(PrefetchTest, NoNamesWithoutAReadingAheadOfThatPatternAndMask)
{
    // Accepts any name, so an empty answer below can only come from the lack of a matching
    // reading.
    const auto every = [](const std::string&) { return true; };
    all("D:\\AHEAD\\*.bmp", 0);  // takes any reading left by another test
    EXPECT_TRUE(NamesReadAhead("D:\\AHEAD\\*.bmp", 0, 10, every).empty()) << "none started";
    PrefetchDir("D:\\AHEAD\\*.bmp", 0);
    EXPECT_TRUE(NamesReadAhead("D:\\AHEAD\\*.txt", 0, 10, every).empty()) << "another pattern";
    EXPECT_TRUE(NamesReadAhead("D:\\AHEAD\\*.bmp", kAttrHidden, 10, every).empty())
        << "another mask";
    all("D:\\AHEAD\\*.bmp", 0);
    EXPECT_TRUE(NamesReadAhead("D:\\AHEAD\\*.bmp", 0, 10, every).empty()) << "taken by Dir";
}

// Within the file system's timestamp tick a second change could leave the directory's time as
// the first set it, so a directory changed just now is only read when asked for.
TEST_F(PrefetchTest, ADirectoryChangedJustNowIsNotReadAhead)
{
    // Creating the file moves the directory's time from an hour ago to now.
    writeFile("d/ahead/new.bmp", "x");
    const std::size_t reads = DirectoryReadsForTesting();
    PrefetchDir("D:\\AHEAD\\*.bmp", 0);
    // Asks for a different pattern on purpose: a reading of *.bmp could not serve it, so had
    // PrefetchDir read the directory, the count would have risen by two.
    EXPECT_EQ(all("D:\\AHEAD\\*.txt", 0), (Names{"notes.txt"}));
    EXPECT_EQ(DirectoryReadsForTesting(), reads + 1) << "only the reading asked for";
    EXPECT_EQ(all("D:\\AHEAD\\*.bmp", 0),
              (Names{"A.BMP", "a.bmp", "b.bmp", "link.bmp", "new.bmp"}));
}

}  // namespace
