#include "platform/runtime.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDrive('d', "d");
        makeDrive('n', "gone");
        for (const char* name :
             {"b.bmp", "A.BMP", "a.bmp", "c.Bmp", "Z.bmp", "_u.bmp", "\u00E4.bmp", "\u00C4.bmp",
              "notes.txt", "bmp", "a.bmpx", ".hidden.bmp", "back\\slash.bmp", "bad\xFF.bmp"})
            writeFile(std::string("d/pics/") + name, "x");
        makeDir("d/pics/x.bmp");
        makeDir("d/pics/.cache.bmp");
        std::filesystem::create_symlink("a.bmp", path("d/pics/link.bmp"));
        std::filesystem::create_symlink("x.bmp", path("d/pics/dirlink.bmp"));
        std::filesystem::create_symlink("missing", path("d/pics/dead.bmp"));
        mkfifo(path("d/pics/pipe.bmp").c_str(), 0644);
        bindSocket(path("d/pics/sock.bmp"));
    }
    void TearDown() override
    {
        if (socketFd >= 0)
            close(socketFd);
        PlatformFixture::TearDown();
    }

    void bindSocket(const std::string& where)
    {
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(where.size(), sizeof address.sun_path);
        where.copy(address.sun_path, where.size());
        ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

    static std::vector<std::string> all(const std::string& pattern, int attributes)
    {
        std::vector<std::string> names;
        for (std::string name = Dir(pattern, attributes); !name.empty(); name = Dir())
            names.push_back(name);
        return names;
    }

    int socketFd = -1;
};

using Names = std::vector<std::string>;

TEST_F(DirTest, MaskZeroListsOrdinaryFilesInCaseBlindOrder)
{
    // Ties of letter case by byte order; "_" after the letters, as in upper case on NTFS.
    const Names expected = {"A.BMP", "a.bmp",  "b.bmp",      "c.Bmp",     "link.bmp",
                            "Z.bmp", "_u.bmp", "\u00C4.bmp", "\u00E4.bmp"};
    EXPECT_EQ(all("D:\\PICS\\*.bmp", 0), expected);
    EXPECT_EQ(all("d:\\pics\\*.BMP", 0), expected);
}

TEST_F(DirTest, AttributeBitsAddHiddenNamesAndDirectories)
{
    const Names directories = all("D:\\PICS\\*.bmp", kAttrDirectory);
    const Names expectedDirectories = {"A.BMP",       "a.bmp",      "b.bmp",     "c.Bmp",
                                       "dirlink.bmp", "link.bmp",   "x.bmp",     "Z.bmp",
                                       "_u.bmp",      "\u00C4.bmp", "\u00E4.bmp"};
    EXPECT_EQ(directories, expectedDirectories);
    const Names hidden = all("D:\\PICS\\.*", kAttrHidden | kAttrDirectory);
    EXPECT_EQ(hidden, (Names{".cache.bmp", ".hidden.bmp"}));
    EXPECT_EQ(all("D:\\PICS\\.*", kAttrHidden), (Names{".hidden.bmp"}));
}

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
    for (const char* name : {"a.bmp", "ab.bmp", "README", "x.txt", "Ab.Txt", "\u00E4rger.doc"})
        writeFile(std::string("d/small/") + name, "x");
    for (const PatternCase& c : kPatternCases)
        EXPECT_EQ(all(c.pattern, 0), c.names) << c.name;
}

TEST_F(DirTest, PatternWithoutDriveIsInTheCurrentDirectory)
{
    writeFile("d/small/one.bmp", "x");
    ASSERT_EQ(chdir(path("d/small").c_str()), 0);
    EXPECT_EQ(all("*.bmp", 0), (Names{"one.bmp"}));
    EXPECT_EQ(all("\\SMALL\\*.bmp", 0), (Names{"one.bmp"}));
}

TEST_F(DirTest, NextCallsEndWithEmptyNamesAndANewPatternStartsOver)
{
    EXPECT_EQ(Dir("D:\\PICS\\?.bmp", 0), "A.BMP");
    EXPECT_EQ(Dir(), "a.bmp");
    EXPECT_EQ(Dir("D:\\PICS\\c*", 0), "c.Bmp");
    EXPECT_EQ(Dir(), "");
    EXPECT_EQ(Dir(), "") << "the end stays the end";
    EXPECT_EQ(Dir("D:\\none\\*", 0), "");
    EXPECT_EQ(Dir(), "") << "a failed start leaves nothing of the previous listing";
}

TEST_F(DirTest, ManyEntriesAreAllListedInOrder)
{
    constexpr int kCount = 3000;
    for (int i = kCount - 1; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "d/many/P%05d.%s", i, i % 2 ? "bmp" : "BMP");
        writeFile(name, "");
    }
    const Names names = all("D:\\MANY\\*.bmp", 0);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "P%05d.%s", i, i % 2 ? "bmp" : "BMP");
        ASSERT_EQ(names[static_cast<std::size_t>(i)], name) << i;
    }
}

}  // namespace
