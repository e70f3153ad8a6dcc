// Plasma's desktop script: the file URL, the string literal, and the script itself, read by a
// real JavaScript engine (Node.js) where one is installed.

#include "platform/desktop/plasma_script.h"

#include "desktop_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace desktoptest;

// Checks the text sent to Plasma from its smallest pieces up to the whole script and the reading
// of its answer. Tables fix the exact encoding of URLs and string literals; the literal table is
// then used again, with Node.js evaluating each literal. The script itself runs against fake
// desktops whose final state is dumped as JSON, and what it printed is passed to
// PlasmaScriptShows, linking the writing side to the checking side. Without Node.js the engine
// tests are skipped and the table tests still run.
struct UrlCase {
    const char* name;
    std::string path;
    std::string url;
};

// Encoding goes byte by byte with upper-case hex, so one character of three UTF-8 bytes becomes
// three escapes, and a lone FF byte becomes %FF without any check that the path is valid UTF-8.
const UrlCase kUrlCases[] = {
    {"PlainPath", "/home/user/SEA.BMP", "file:///home/user/SEA.BMP"},
    {"UnreservedMarksStay", "/a-b_c.d~e", "file:///a-b_c.d~e"},
    {"BlankAndHash", "/pics/My Sea #1.bmp", "file:///pics/My%20Sea%20%231.bmp"},
    {"QueryAndPercent", "/p/a?b=c%d.bmp", "file:///p/a%3Fb%3Dc%25d.bmp"},
    {"Quotes", "/p/\"it's\".bmp", "file:///p/%22it%27s%22.bmp"},
    {"BackslashAndNewline", "/p/a\\b\nc", "file:///p/a%5Cb%0Ac"},
    {"JapaneseAsUtf8Bytes", "/壁紙.bmp", "file:///%E5%A3%81%E7%B4%99.bmp"},
    {"ByteThatIsNotUtf8", "/p/\xFF.bmp", "file:///p/%FF.bmp"},
    {"CommandSubstitution", "/p/$(touch x).bmp", "file:///p/%24%28touch%20x%29.bmp"},
};

TEST(FileUrlTest, PercentEncodesEveryByteButUnreservedOnesAndSlashes)
{
    for (const UrlCase& row : kUrlCases)
        EXPECT_EQ(FileUrl(row.path), row.url) << row.name;
}

struct LiteralCase {
    const char* name;
    std::string text;
    std::string literal;
};

const LiteralCase kLiteralCases[] = {
    {"Empty", "", R"("")"},
    {"Plain", "file:///a/b.bmp", R"("file:///a/b.bmp")"},
    {"DoubleQuote", "a\"b", R"("a\"b")"},
    {"SingleQuote", "it's", R"("it\'s")"},
    {"Backslash", "a\\b", R"("a\\b")"},
    {"BackslashBeforeQuote", "\\\"", R"("\\\"")"},
    {"LineFeedAndReturn", "a\nb\rc", R"("a\nb\rc")"},
    {"Tab", "a\tb", R"("a\tb")"},
    {"LineSeparator", "a\u2028b", R"("a\u2028b")"},
    {"ParagraphSeparator", "a\u2029b", R"("a\u2029b")"},
    {"NulAndOtherControls", std::string("a\0b\x1b\x7f", 5), R"("a\u0000b\u001B\u007F")"},
    {"OtherNonAsciiStays", "壁紙\u2027\u202A", "\"壁紙\u2027\u202A\""},
    {"ClosingScriptTagStays", "</script>", R"("</script>")"},
    {"InjectionStaysInside", "\"); evil(); (\"", R"("\"); evil(); (\"")"},
};

TEST(JavaScriptStringLiteralTest, EscapesWhatCouldEndOrEscapeTheLiteral)
{
    for (const LiteralCase& row : kLiteralCases)
        EXPECT_EQ(JavaScriptStringLiteral(row.text), row.literal) << row.name;
}

// Node.js, run with a program text and nothing else from the environment.
class JavaScriptEngineTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, which is what lets evaluate() dereference
    // node_ without a check of its own.
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        node_ = FindOnPath("node");
        if (!node_)
            GTEST_SKIP() << "Node.js is not installed (Debian package nodejs)";
    }

    std::optional<std::string> evaluate(const std::string& program)
    {
        return runForOutput({{*node_, "-e", program}, {"PATH=/usr/bin:/bin"}},
                            directory_ / "output");
    }

private:
    TemporaryDirectory directory_;
    std::optional<std::string> node_;
};

// Whatever the text holds, the engine reads the literal back as exactly that text, and no
// code of the text runs.
TEST_F(JavaScriptEngineTest, ReadsEveryLiteralBackAsItsText)
{
    for (const LiteralCase& row : kLiteralCases) {
        // The injection row calls evil() if its text breaks out of the literal, and the output is
        // then RAN instead of the text. Writing to stdout directly adds no line end, so the
        // comparison can be exact.
        std::string program = "var ran = false; function evil() { ran = true; }\n"
                              "var text = " +
            JavaScriptStringLiteral(row.text) +
            ";\n"
            "process.stdout.write(ran ? 'RAN' : text);";
        // An empty optional equals no string, so a failed run cannot pass for the row whose text
        // is empty.
        EXPECT_EQ(evaluate(program), row.text) << row.name;
    }
}

// The desktops of Plasma's scripting API and its print(), as far as the script uses them: two
// screens side by side, the first with two activities' desktops.
constexpr char kFakeDesktops[] = R"(
var made = [];
var printed = [];
function print(text) { printed.push(text); }
function desktops() { return made; }
var geometries = [{x: 0, y: 0, width: 1920, height: 1080}, {x: 1920, y: 0, width: 1280, height: 1024}];
function screenGeometry(screen) { return geometries[screen]; }
for (var screen of [0, 0, 1]) {
    made.push({ screen: screen, wallpaperPlugin: "org.kde.color", currentConfigGroup: [], config: {},
                writeConfig: function (key, value) {
                    this.config[this.currentConfigGroup.join("/") + "/" + key] = value; },
                readConfig: function (key) {
                    return this.config[this.currentConfigGroup.join("/") + "/" + key]; } });
}
)";

// These two must equal the geometries in kFakeDesktops, since a picture finds its desktops by the
// rectangle of their screen.
const PixelRect kLeftScreen{0, 0, 1920, 1080};
const PixelRect kRightScreen{1920, 0, 1280, 1024};

struct ScriptCase {
    const char* name;
    std::vector<PlasmaPicture> pictures;
    std::vector<int> pictureOfDesktop;  // for each fake desktop; -1: left as it was
};

// The fake desktops sit on screens 0, 0 and 1. A picture with no rectangle goes to all three; one
// for the right screen reaches only the last, hence -1, -1, 0; and with one part for each screen
// the first two desktops share picture 0.
const ScriptCase kScriptCases[] = {
    {"OnePictureForEveryDesktop", {{"file:///p/it's%20a.bmp", 2, {}}}, {0, 0, 0}},
    {"OneScreensOwn", {{"file:///b.bmp", 1, kRightScreen}}, {-1, -1, 0}},
    {"EachScreenItsPart",
     {{"file:///left.png", 0, kLeftScreen}, {"file:///right.png", 0, kRightScreen}},
     {0, 0, 1}},
    {"AScreenThatIsNotThere", {{"file:///b.bmp", 6, PixelRect{0, 0, 800, 600}}}, {-1, -1, -1}},
};

TEST_F(JavaScriptEngineTest, TheScriptGivesEachDesktopItsPicture)
{
    for (const ScriptCase& row : kScriptCases) {
        // The fakes come first because the script needs desktops() and print() defined when it
        // runs. JSON.stringify leaves out the functions of each desktop, so only its data comes
        // back.
        std::string program = kFakeDesktops + PlasmaWallpaperScript(row.pictures, 0xFF0A141E) +
            "\nprocess.stdout.write(JSON.stringify({made: made, printed: printed}));";
        std::optional<std::string> output = evaluate(program);
        ASSERT_TRUE(output) << row.name << ": the script does not run";
        QJsonObject result = QJsonDocument::fromJson(QByteArray::fromStdString(*output)).object();
        QJsonArray desktops = result["made"].toArray();
        ASSERT_EQ(desktops.size(), 3) << row.name << ": " << *output;
        for (int i = 0; i < 3; ++i) {
            QJsonObject desktop = desktops[i].toObject();
            QJsonObject config = desktop["config"].toObject();
            int k = row.pictureOfDesktop[size_t(i)];
            // An unmatched desktop must be wholly untouched: changing its plugin alone would
            // already replace what it shows.
            if (k < 0) {
                EXPECT_EQ(desktop["wallpaperPlugin"].toString(), "org.kde.color") << row.name << i;
                EXPECT_TRUE(config.isEmpty()) << row.name << " " << i;
                continue;
            }
            const PlasmaPicture& wanted = row.pictures[size_t(k)];
            EXPECT_EQ(desktop["wallpaperPlugin"].toString(), "org.kde.image") << row.name << i;
            const QString group = "Wallpaper/org.kde.image/General/";
            EXPECT_EQ(config[group + "Image"].toString().toStdString(), wanted.fileUrl)
                << row.name << " " << i;
            // The default of -1 tells a missing key from 0, which is a valid fill mode.
            EXPECT_EQ(config[group + "FillMode"].toInt(-1), wanted.fillMode) << row.name << i;
            EXPECT_EQ(config[group + "Color"].toString(), "#0a141e") << row.name << " " << i;
            // Compared as a JSON value because toBool() would also give false for a key that was
            // never written.
            EXPECT_EQ(config[group + "Blur"], QJsonValue(false)) << row.name << " " << i;
            // Image, FillMode, Color and Blur, and no other key.
            EXPECT_EQ(config.size(), 4) << row.name << ": " << *output;
        }
        // One print: what each desktop it changed holds afterwards, which the backend compares.
        QJsonArray printed = result["printed"].toArray();
        ASSERT_EQ(printed.size(), 1) << row.name << ": " << *output;
        // With no matching screen the script still prints, but reports no desktop, and that must
        // count as failure.
        bool reachedAll = std::string(row.name) != "AScreenThatIsNotThere";
        EXPECT_EQ(PlasmaScriptShows(printed[0].toString().toStdString(), row.pictures), reachedAll)
            << row.name << ": " << printed[0].toString().toStdString();
        // One letter more in the last URL must be noticed, which shows that the check compares the
        // pictures and does not merely accept any well-formed answer.
        std::vector<PlasmaPicture> other = row.pictures;
        other.back().fileUrl += "x";
        EXPECT_FALSE(PlasmaScriptShows(printed[0].toString().toStdString(), other)) << row.name;
    }
}

struct FillModeCase {
    Placement placement;
    int fillMode;
};

// A QtQuick Image's: Pad centres at natural size, Tile from the corner, Stretch, fit and crop
// keep the shape; a spanned part is drawn at its screen's size and stretched onto it exactly.
TEST(PlasmaFillModeTest, EachPlacementHasItsFillMode)
{
    for (FillModeCase row : {FillModeCase{Placement::Centre, 6}, FillModeCase{Placement::Tile, 3},
                             FillModeCase{Placement::Stretch, 0}, FillModeCase{Placement::Fit, 1},
                             FillModeCase{Placement::Fill, 2}, FillModeCase{Placement::Span, 0}})
        EXPECT_EQ(PlasmaFillMode(row.placement), row.fillMode) << int(row.placement);
}

// The output is the script's printed JSON, where "picture" is an index into the list of pictures
// asked for.
struct ShowsCase {
    const char* name;
    const char* output;
    bool shows;
};

// Against two pictures: the first for every desktop, the second for one screen.
const ShowsCase kShowsCases[] = {
    {"EachDesktopItsPicture",
     R"([{"picture":0,"image":"file:///a.bmp","fillMode":2},)"
     R"({"picture":1,"image":"file:///b.bmp","fillMode":0}])",
     true},
    {"WithTheShellsLineEnd", "[{\"picture\":1,\"image\":\"file:///b.bmp\",\"fillMode\":0}]\n",
     true},
    {"TheScreensPictureReachedNoDesktop", R"([{"picture":0,"image":"file:///a.bmp","fillMode":2}])",
     false},
    {"ADesktopKeptItsPicture",
     R"([{"picture":0,"image":"file:///old.png","fillMode":2},)"
     R"({"picture":1,"image":"file:///b.bmp","fillMode":0}])",
     false},
    {"ADesktopKeptItsFillMode", R"([{"picture":1,"image":"file:///b.bmp","fillMode":6}])", false},
    {"APictureThatIsNotOurs", R"([{"picture":2,"image":"file:///b.bmp","fillMode":0}])", false},
    {"NoDesktop", "[]", false},
    {"NotJson", "file:///a.bmp", false},
    {"NotObjects", R"(["file:///a.bmp"])", false},
    {"Nothing", "", false},
};

TEST(PlasmaScriptShowsTest, EveryDesktopItChangedMustHoldItsPicture)
{
    // Picture 1 belongs to a screen, so an answer without it fails, while one that lists it alone
    // passes although picture 0 is absent. Index 2 is past the end of this list and is refused.
    const std::vector<PlasmaPicture> pictures{{"file:///a.bmp", 2, {}},
                                              {"file:///b.bmp", 0, PixelRect{0, 0, 640, 480}}};
    for (const ShowsCase& row : kShowsCases)
        EXPECT_EQ(PlasmaScriptShows(row.output, pictures), row.shows) << row.name;
}

}  // namespace
