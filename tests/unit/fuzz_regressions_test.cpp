// What the fuzzers of fuzz/ found, each kept as a case so that it stays fixed. The inputs
// that found them are in the fuzzers' seed corpus too (fuzz/corpus/<target>/finding-*).

#include "platform/dospath.h"
#include "platform/winapi.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// dospath_fuzz: a path holding a NUL mapped to a path holding it too, which the system reads
// only up to the NUL, so that it names another file than the one checked.
class NulInPathTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        writeFile("c/Pics/Sea.bmp", "");
        makeDrive('c', "c");
        ASSERT_EQ(chdir(path("c/Pics").c_str()), 0);
    }
};

struct NulPathCase {
    const char* name;
    std::string path;
};

const NulPathCase kNulDosPaths[] = {
    {"the fuzzer's input: NULs and no drive", "\0\0\0\0\0\0\0\x03\x8d:"s},
    {"NUL ending a directory that exists", "C:\\Pics\0\\Sea.bmp"s},
    {"NUL after the name of a file that exists", "C:\\Pics\\Sea.bmp\0.txt"s},
    {"NUL right after the drive", "C:\0"s},
};

TEST_F(NulInPathTest, ADosPathHoldingANulMapsToNothing)
{
    // The paths without their NUL and what follows map, so the NUL is the only reason.
    ASSERT_TRUE(ToLinuxPath("C:\\Pics\\Sea.bmp").has_value());
    for (const NulPathCase& c : kNulDosPaths)
        EXPECT_EQ(ToLinuxPath(c.path), std::nullopt) << c.name;
}

TEST_F(NulInPathTest, ALinuxPathHoldingANulMapsToNothing)
{
    ASSERT_EQ(ToDosPath(path("c/Pics/Sea.bmp")), "C:\\Pics\\Sea.bmp");
    const NulPathCase cases[] = {
        {"NUL ending a directory that exists", path("c/Pics") + "\0/Sea.bmp"s},
        {"NUL after a file that exists", path("c/Pics/Sea.bmp") + "\0"s},
        {"relative, NUL first", "\0Sea.bmp"s},
    };
    for (const NulPathCase& c : cases)
        EXPECT_EQ(ToDosPath(c.path), std::nullopt) << c.name;
}

// profile_fuzz: in a file whose first line end is a lone CR, a key added after a line that
// ends in LF or CR LF, just before an empty LF line, took the lone CR; with the LF it became
// one CR LF and the empty line was gone.
class MixedLineEndTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDir("windir");
    }
};

struct AddedKeyCase {
    const char* name;
    std::string before;
    std::string after;  // with B=2 added to [S]
};

const AddedKeyCase kAddedKeys[] = {
    {"after CR LF, before an empty LF line", "x\r[S]\r\nA=1\r\n\n[T]\r",
     "x\r[S]\r\nA=1\r\nB=2\r\n\n[T]\r"},
    {"after LF, before an empty LF line", "x\r[S]\nA=1\n\n", "x\r[S]\nA=1\nB=2\n\n"},
    {"after the header, before two empty LF lines", "x\r[S]\n\n\n", "x\r[S]\nB=2\n\n\n"},
    // Where nothing would join, the file's first line end is still the one used.
    {"after LF, before a key of another section", "x\r[S]\nA=1\n[T]\r", "x\r[S]\nA=1\nB=2\r[T]\r"},
    {"after CR LF at the end of the file", "x\r[S]\rA=1\r\n", "x\r[S]\rA=1\r\nB=2\r"},
};

TEST_F(MixedLineEndTest, AnAddedKeyKeepsTheEmptyLineAfterIt)
{
    for (const AddedKeyCase& c : kAddedKeys) {
        writeFile("windir/MIXED.INI", c.before);
        EXPECT_NE(WritePrivateProfileString("S", "B", "2", "MIXED.INI"), 0) << c.name;
        EXPECT_EQ(readFile("windir/MIXED.INI"), c.after) << c.name;
    }
}

}  // namespace
