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

namespace {

using namespace desktoptest;

// The path is a std::string of raw bytes, so a row can hold bytes that are not valid UTF-8, such
// as the lone FF.
struct UrlCase {
    const char* name;
    std::string path;
    std::string url;
};

// The expected escapes are two upper-case hex digits per byte. A newline, byte 0A, becomes %0A
// with its leading zero, and 壁, three bytes in UTF-8, becomes %E5%A3%81. The percent sign of "c%d"
// becomes %25, so that the "%d" of a file name is not taken for an escape when the URL is decoded.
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

// The rows serve two tests: one compares the exact spelling of the literal, the other lets the
// engine read the literal and expects the text back. A new row is therefore checked both ways.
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
    // A failed assertion or a skip here keeps the test body from running, so evaluate() can rely
    // on node_ holding a path.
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
        // evil() is defined so that a call breaking out of the text would set ran and change the
        // output to RAN. process.stdout.write adds no line end, which lets the output be compared
        // with the text as it is.
        std::string program = "var ran = false; function evil() { ran = true; }\n"
                              "var text = " +
            JavaScriptStringLiteral(row.text) +
            ";\n"
            "process.stdout.write(ran ? 'RAN' : text);";
        // An empty optional is unequal to any string, so a program that gives no output value
        // fails its row even where the expected text is "".
        EXPECT_EQ(evaluate(program), row.text) << row.name;
    }
}

// fillMode is the number the script must write for the placement: 6 for Centre, 3 for Tile.
struct ScriptCase {
    const char* name;
    Placement placement;
    int fillMode;
};

const ScriptCase kScriptCases[] = {
    {"Centred", Placement::Centre, 6},
    {"Tiled", Placement::Tile, 3},
};

// The desktops of Plasma's scripting API and its print(), as far as the script uses them.
constexpr char kFakeDesktops[] = R"(
var made = [];
var printed = [];
function print(text) { printed.push(text); }
function desktops() { return made; }
for (var n = 0; n < 3; ++n) {
    made.push({ wallpaperPlugin: "org.kde.color", currentConfigGroup: [], config: {},
                writeConfig: function (key, value) {
                    this.config[this.currentConfigGroup.join("/") + "/" + key] = value; },
                readConfig: function (key) {
                    return this.config[this.currentConfigGroup.join("/") + "/" + key]; } });
}
)";

TEST_F(JavaScriptEngineTest, TheScriptGivesEveryDesktopThePicture)
{
    // The path mixes a blank, both kinds of quote, a backslash and a $( ) sequence; FileUrl turns
    // them into percent escapes before the script embeds the URL.
    const std::string url = FileUrl("/pics/it's \"the\" sea\\$(x).bmp");
    for (const ScriptCase& row : kScriptCases) {
        // The fake API must come first, since the script calls it as it runs. The closing line
        // dumps the state as JSON; JSON.stringify leaves out the function members, so each desktop
        // arrives with its plain values.
        std::string program = kFakeDesktops +
            PlasmaWallpaperScript(url, row.placement, 0xFF0A141E) +
            "\nprocess.stdout.write(JSON.stringify({made: made, printed: printed}));";
        std::optional<std::string> output = evaluate(program);
        ASSERT_TRUE(output) << row.name << ": the script does not run";
        // Output that is not JSON gives an empty object here, and then an empty printed array,
        // which the size check below reports along with the raw output.
        QJsonObject result = QJsonDocument::fromJson(QByteArray::fromStdString(*output)).object();
        QJsonArray desktops = result["made"].toArray();
        // One print: what every desktop holds afterwards, which the backend compares.
        QJsonArray printed = result["printed"].toArray();
        ASSERT_EQ(printed.size(), 1) << row.name << ": " << *output;
        EXPECT_TRUE(PlasmaScriptShows(printed[0].toString().toStdString(), url)) << row.name;
        // The same output must not pass for a longer URL, which rules out a check that accepts a
        // mere prefix or anything at all.
        EXPECT_FALSE(PlasmaScriptShows(printed[0].toString().toStdString(), url + "x")) << row.name;
        ASSERT_EQ(desktops.size(), 3) << row.name << ": " << *output;
        for (const QJsonValue& value : desktops) {
            QJsonObject desktop = value.toObject();
            QJsonObject config = desktop["config"].toObject();
            EXPECT_EQ(desktop["wallpaperPlugin"].toString().toStdString(), "org.kde.image")
                << row.name;
            // The fake builds this key from the group the script has selected: ["Wallpaper",
            // "org.kde.image", "General"] joined by slashes, then "/Image". A script that forgot
            // to select the group would write "/Image" and fail here.
            EXPECT_EQ(config["Wallpaper/org.kde.image/General/Image"].toString().toStdString(), url)
                << row.name;
            // The default of -1 keeps a missing value, or a number written as a string, from
            // passing as a real mode.
            EXPECT_EQ(config["Wallpaper/org.kde.image/General/FillMode"].toInt(-1), row.fillMode)
                << row.name;
            // From 0xFF0A141E the leading FF is dropped, and 0A, 14 and 1E become lower-case hex
            // digits.
            EXPECT_EQ(config["Wallpaper/org.kde.image/General/Color"].toString().toStdString(),
                      "#0a141e")
                << row.name;
            // Image, FillMode and Color are the whole of it: a key written to another group or
            // under another name would raise the count.
            EXPECT_EQ(config.size(), 3) << row.name << ": " << *output;
        }
    }
}

struct ShowsCase {
    const char* name;
    const char* output;
    bool shows;
};

const ShowsCase kShowsCases[] = {
    {"EveryDesktop", R"(["file:///a.bmp","file:///a.bmp"])", true},
    {"WithTheShellsLineEnd", "[\"file:///a.bmp\"]\n", true},
    {"OneDesktopKeptItsPicture", R"(["file:///a.bmp","file:///old.png"])", false},
    {"NoDesktop", "[]", false},
    {"NotJson", "file:///a.bmp", false},
    {"NotStrings", R"([1])", false},
    {"AnObject", R"({"a":"file:///a.bmp"})", false},
    {"Nothing", "", false},
};

TEST(PlasmaScriptShowsTest, EveryDesktopMustHoldTheUrl)
{
    for (const ShowsCase& row : kShowsCases)
        EXPECT_EQ(PlasmaScriptShows(row.output, "file:///a.bmp"), row.shows) << row.name;
}

}  // namespace
