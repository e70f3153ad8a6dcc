// Run-length thumbnails: rows are summed without drawing them (a column takes the row's sum
// at its two edges, the first palette colour everywhere else), but for RLE4 rows where the
// processor has AVX2, which are drawn an index a byte in fixed pieces and then summed (a
// column's span one step with AVX-512); RLE4 is checked every way. Commands of every length
// against columns of every width, starting at every pixel against an edge, literals in the
// pieces they are copied in, data ending where the read window or the file does: the
// thumbnail must equal the whole picture decoded and then stretched, to the bit, from memory
// and from a file.

#include "platform/image/bitmap.h"
#include "tests/unit/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>

namespace {

using namespace bmpfix;

// A seeded generator, so that every case writes the same file each time.
class Noise {
public:
    explicit Noise(uint64_t seed) : random_(std::mt19937::result_type(seed)) {}
    uint32_t next() { return uint32_t(random_()); }
    int upTo(int low, int high) { return low + int(next() % uint32_t(high - low + 1)); }
    bool percent(int p) { return int(next() % 100) < p; }

private:
    std::mt19937 random_;
};

// What the commands of a file look like.
struct Mix {
    int shortestRun;
    int longestRun;
    int shortestLiteral;
    int longestLiteral;
    int literalPercent;
    int deltaPercent;     // of the commands: a delta right, now and then up
    int earlyEndPercent;  // of the rows: an end of line before the row is full
    int overrunPercent;   // of the rows: a last run past the right edge, maybe more after it
};

struct RleCase {
    const char* name;
    bool nibbles;
    int width;
    int height;
    int targetWidth;
    int targetHeight;
    Mix mix;
    uint64_t seed;
    bool endOfBitmap = true;
    int cutBytes = 0;  // taken off the end of the file
};

void PrintTo(const RleCase& c, std::ostream* out)
{
    *out << c.name;
}

void put(std::vector<uint8_t>& out, int a, int b)
{
    out.push_back(uint8_t(a));
    out.push_back(uint8_t(b));
}

// The thumbnail of bytes equals the whole picture decoded and then stretched, to the bit; an
// RLE4 one also as computed without the wide vectors and without AVX-512.
void expectTheWholePictureStretched(const std::vector<uint8_t>& bytes, int width, int height,
                                    bool nibbles)
{
    const std::optional<Bitmap> whole = DecodeBmp(bytes);
    ASSERT_TRUE(whole.has_value());
    const Bitmap expected = StretchAverage(*whole, width, height);
    const std::optional<Bitmap> thumbnail = DecodeBmpThumbnail(bytes, width, height);
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(Difference(expected, *thumbnail), "");
    if (nibbles) {
        const std::optional<Bitmap> plain = withoutWideVectors(bytes, width, height);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(Difference(expected, *plain), "") << "without wide vectors";
        const std::optional<Bitmap> avx2 = withoutAvx512(bytes, width, height);
        ASSERT_TRUE(avx2.has_value());
        EXPECT_EQ(Difference(expected, *avx2), "") << "without AVX-512";
    }
}

// Commands row by row as the mix says: with deltas the rows drift up, and what lies past
// the top is ignored.
std::vector<uint8_t> commands(const RleCase& c)
{
    Noise noise(c.seed);
    const Mix& m = c.mix;
    std::vector<uint8_t> out;
    for (int y = 0; y < c.height; ++y) {
        const bool early = noise.percent(m.earlyEndPercent);
        const int stop = early ? noise.upTo(0, c.width) : c.width;
        int x = 0;
        bool climbed = false;
        while (x < stop) {
            if (noise.percent(m.deltaPercent)) {
                const int right = noise.upTo(0, std::min(40, c.width - x));
                const int up = noise.percent(20) && y + 1 < c.height ? 1 : 0;
                put(out, 0, 2);
                put(out, right, up);
                x += right;
                if (up) {
                    climbed = true;
                    break;
                }
                continue;
            }
            const int left = stop - x;
            if (noise.percent(m.literalPercent) && left >= 3) {
                const int n = std::min(
                    left,
                    noise.upTo(std::max(3, m.shortestLiteral), std::min(255, m.longestLiteral)));
                put(out, 0, n);
                const int bytes = c.nibbles ? (n + 1) / 2 : n;
                for (int i = 0; i < bytes; ++i)
                    out.push_back(uint8_t(noise.next()));
                if (bytes % 2)
                    out.push_back(uint8_t(noise.next()));  // padding: must be skipped
                x += n;
            } else {
                int n = std::min(
                    left, noise.upTo(std::max(1, m.shortestRun), std::min(255, m.longestRun)));
                const bool last = x + n >= c.width;
                const bool overrun = last && noise.percent(m.overrunPercent);
                if (overrun)
                    n = std::min(255, n + noise.upTo(1, 60));
                put(out, n, int(noise.next() & 0xFF));
                x += n;
                // Now and then more commands past the edge, all of them clipped away.
                for (int more = overrun ? noise.upTo(0, 3) : 0; more > 0; --more) {
                    if (noise.percent(50)) {
                        put(out, noise.upTo(1, 255), int(noise.next() & 0xFF));
                        continue;
                    }
                    const int pixels = noise.upTo(3, 90);
                    put(out, 0, pixels);
                    const int bytes = c.nibbles ? (pixels + 1) / 2 : pixels;
                    for (int i = 0; i < bytes + bytes % 2; ++i)
                        out.push_back(uint8_t(noise.next()));
                }
            }
        }
        if (!climbed)  // a delta up ends the row itself
            put(out, 0, 0);
    }
    if (c.endOfBitmap)
        put(out, 0, 1);
    return out;
}

std::vector<uint8_t> fileOf(const RleCase& c)
{
    BmpFields raw;
    raw.width = c.width;
    raw.height = c.height;
    raw.bitCount = c.nibbles ? 4 : 8;
    raw.compression = c.nibbles ? kBmpRle4 : kBmpRle8;
    // The first colour brighter than most, so that the others less it wrap; entry 0 is
    // where undrawn pixels come from, and it must not be black.
    std::vector<uint32_t> palette = FixturePalette(c.nibbles ? 16 : 256);
    palette[0] = 0xFFF0E8;
    raw.palette = palette;
    raw.pixels = commands(c);
    std::vector<uint8_t> bytes = WriteBmp(raw);
    bytes.resize(bytes.size() - size_t(std::min<int>(c.cutBytes, int(raw.pixels.size()))));
    return bytes;
}

constexpr Mix kPhotoLike{4, 80, 3, 40, 40, 0, 0, 0};
constexpr Mix kLongRuns{100, 255, 3, 10, 15, 0, 0, 30};
constexpr Mix kLongLiterals{1, 8, 60, 255, 70, 0, 0, 0};
constexpr Mix kEverything{1, 255, 3, 255, 40, 6, 15, 25};
constexpr Mix kShortEverything{1, 3, 3, 5, 50, 3, 10, 30};

const RleCase kCases[] = {
    // Columns about 40 pixels wide, as on the page: runs and literals cover one to three.
    {"Rle8PageColumns", false, 4000, 60, 101, 65, kPhotoLike, 1},
    {"Rle4PageColumns", true, 4000, 60, 101, 65, kPhotoLike, 2},
    // Columns of one to three pixels: a run of 255 covers dozens of them.
    {"Rle8LongRunsOverNarrowColumns", false, 300, 40, 101, 65, kLongRuns, 3},
    {"Rle4LongRunsOverNarrowColumns", true, 300, 40, 101, 65, kLongRuns, 4},
    {"Rle8LongLiteralsOverNarrowColumns", false, 257, 50, 101, 65, kLongLiterals, 5},
    {"Rle4LongLiteralsOverNarrowColumns", true, 257, 50, 101, 65, kLongLiterals, 6},
    // Each pixel its own column.
    {"Rle8AsWideAsItsTarget", false, 101, 65, 101, 65, kEverything, 7},
    {"Rle4AsWideAsItsTarget", true, 101, 65, 101, 65, kEverything, 8},
    // One column, and columns wider than any run.
    {"Rle8OneColumn", false, 700, 30, 1, 5, kEverything, 9},
    {"Rle4WideColumns", true, 2000, 30, 3, 7, kEverything, 10},
    // Deltas, rows ended early, runs past the right edge.
    {"Rle8DeltasAndEarlyEnds", false, 640, 120, 101, 65, kEverything, 11},
    {"Rle4DeltasAndEarlyEnds", true, 640, 120, 101, 65, kEverything, 12},
    {"Rle8ShortCommands", false, 333, 90, 64, 64, kShortEverything, 13},
    {"Rle4ShortCommands", true, 333, 90, 64, 64, kShortEverything, 14},
    // Narrower than the target: rows drawn, not summed run by run.
    {"Rle8NarrowerThanItsTarget", false, 60, 40, 101, 65, kEverything, 15},
    // The data ends inside a literal, inside a run's code, and without an end of bitmap.
    {"Rle8CutInALiteral", false, 500, 40, 101, 65, kLongLiterals, 16, false, 37},
    {"Rle4CutInALiteral", true, 500, 40, 101, 65, kLongLiterals, 17, false, 37},
    {"Rle8CutInACode", false, 500, 40, 101, 65, kPhotoLike, 18, false, 1},
    {"Rle8NoEndOfBitmap", false, 500, 40, 101, 65, kPhotoLike, 19, false, 0},
    // Two or three rows, and six or seven, to a target row: drawn RLE4 rows are summed
    // several at a time, and a target row's last few by themselves.
    {"Rle4TwoOrThreeRowsATargetRow", true, 1000, 190, 101, 65, kPhotoLike, 22},
    {"Rle4SixOrSevenRowsATargetRow", true, 1000, 420, 101, 65, kEverything, 23},
    // More than the read window of 1 MiB: commands lie across its end again and again.
    {"Rle8OverManyWindows", false, 4000, 1200, 101, 65, kEverything, 20},
    {"Rle4OverManyWindows", true, 4000, 1600, 101, 65, kEverything, 21},
};

class RleThumbnailTest : public ::testing::TestWithParam<RleCase> {};

TEST_P(RleThumbnailTest, EqualsTheWholePictureStretched)
{
    const RleCase& c = GetParam();
    const std::vector<uint8_t> bytes = fileOf(c);
    const std::optional<Bitmap> whole = DecodeBmp(bytes);
    ASSERT_TRUE(whole.has_value());
    const Bitmap expected = StretchAverage(*whole, c.targetWidth, c.targetHeight);

    const std::optional<Bitmap> fromMemory =
        DecodeBmpThumbnail(bytes, c.targetWidth, c.targetHeight);
    ASSERT_TRUE(fromMemory.has_value());
    EXPECT_EQ(Difference(expected, *fromMemory), "") << "from memory";

    TempDir dir;
    const std::string path = dir.write("picture.bmp", bytes);
    const std::optional<Bitmap> fromFile = LoadBmpThumbnail(path, c.targetWidth, c.targetHeight);
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(Difference(expected, *fromFile), "") << "from a file";

    if (c.nibbles) {
        const std::optional<Bitmap> plain =
            withoutWideVectors(bytes, c.targetWidth, c.targetHeight);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(Difference(expected, *plain), "") << "without wide vectors";
        const std::optional<Bitmap> avx2 = withoutAvx512(bytes, c.targetWidth, c.targetHeight);
        ASSERT_TRUE(avx2.has_value());
        EXPECT_EQ(Difference(expected, *avx2), "") << "without AVX-512";
    }
}

// The picture must not come out as a flat field of the first colour: the commands drew.
TEST_P(RleThumbnailTest, TheCommandsDrawSomething)
{
    const RleCase& c = GetParam();
    const std::optional<Bitmap> whole = DecodeBmp(fileOf(c));
    ASSERT_TRUE(whole.has_value());
    const uint32_t first = 0xFFFFF0E8u;
    const auto drawn = std::count_if(whole->pixels.begin(), whole->pixels.end(),
                                     [first](uint32_t p) { return p != first; });
    EXPECT_GT(drawn, int64_t(whole->pixels.size() / 4));
}

INSTANTIATE_TEST_SUITE_P(Commands, RleThumbnailTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One command at every place against the column edges: a row per starting pixel and length,
// each command started after a lead of runs and followed as the case says. Columns are all
// as wide, and the thumbnail keeps every row, so that a sum set at the wrong edge, or not
// set, shows in its own pixel.
enum class After { RunToTheEnd, EndOfLine, DeltaRight, PastTheEnd };

struct EdgeCase {
    const char* name;
    bool nibbles;
    bool literal;  // the command under test: a literal, or a run
    int columnWidth;
    int columns;
    std::vector<int> lengths;
    After after;
};

void PrintTo(const EdgeCase& c, std::ostream* out)
{
    *out << c.name;
}

// A run of n pixels, in codes of at most 255.
void runOf(std::vector<uint8_t>& out, int n, Noise& noise)
{
    for (; n > 0; n -= std::min(n, 255))
        put(out, std::min(n, 255), int(noise.next() & 0xFF));
}

std::vector<uint8_t> edgeFile(const EdgeCase& c, int& height)
{
    Noise noise(uint64_t(c.columnWidth) * 1000 + uint64_t(c.columns));
    const int width = c.columnWidth * c.columns;
    // In RLE4 a command's first pixel takes the high nibble wherever it starts: every start
    // over two columns covers both against every edge.
    const int starts = std::min(width - 1, (c.nibbles ? 2 : 1) * c.columnWidth + 1);
    std::vector<uint8_t> commands;
    height = 0;
    for (const int length : c.lengths)
        for (int x = 0; x < starts; ++x, ++height) {
            runOf(commands, x, noise);
            // PastTheEnd: the command is not cut at the row's end, and a run and a literal
            // follow it, past the end wherever the command reached it.
            const int n = c.after == After::PastTheEnd ? length : std::min(length, width - x);
            if (c.literal && n >= 3) {
                put(commands, 0, n);
                // Random bytes: in RLE4 an odd literal's last low nibble is no pixel, and
                // must count for nothing.
                const int bytes = c.nibbles ? (n + 1) / 2 : n;
                for (int i = 0; i < bytes + bytes % 2; ++i)
                    commands.push_back(uint8_t(noise.next()));
            } else {
                runOf(commands, n, noise);
            }
            const int end = x + n;
            if (c.after == After::RunToTheEnd)
                runOf(commands, width - end, noise);
            if (c.after == After::DeltaRight && end < width) {
                const int right = std::min(width - end, std::min(255, 2 * c.columnWidth + 1));
                put(commands, 0, 2);
                put(commands, right, 0);
                runOf(commands, std::min(width - end - right, 5), noise);
            }
            if (c.after == After::PastTheEnd) {
                put(commands, 7, int(noise.next() & 0xFF));
                put(commands, 0, 5);
                for (int i = 0; i < (c.nibbles ? 4 : 6); ++i)
                    commands.push_back(uint8_t(noise.next()));
            }
            put(commands, 0, 0);
        }
    put(commands, 0, 1);

    BmpFields raw;
    raw.width = width;
    raw.height = height;
    raw.bitCount = c.nibbles ? 4 : 8;
    raw.compression = c.nibbles ? kBmpRle4 : kBmpRle8;
    std::vector<uint32_t> palette = FixturePalette(c.nibbles ? 16 : 256);
    palette[0] = 0xFFF0E8;
    raw.palette = palette;
    raw.pixels = commands;
    return WriteBmp(raw);
}

const std::vector<int> kAroundOneColumn = {1, 2, 3, 38, 39, 40, 41, 42, 79, 80, 81};
const std::vector<int> kLiteralPieces = {3, 4, 39, 40, 41, 63, 64, 65, 66, 80, 81, 129, 255};
const std::vector<int> kAround255 = {1, 127, 253, 254, 255};

const EdgeCase kEdgeCases[] = {
    {"Rle8Runs", false, false, 40, 5, kAroundOneColumn, After::RunToTheEnd},
    {"Rle4Runs", true, false, 40, 5, kAroundOneColumn, After::RunToTheEnd},
    {"Rle8Literals", false, true, 40, 5, kLiteralPieces, After::RunToTheEnd},
    {"Rle4Literals", true, true, 40, 5, kLiteralPieces, After::RunToTheEnd},
    // The row ends right after the command, on an edge or short of one.
    {"Rle8RunsThenEndOfLine", false, false, 40, 5, kAroundOneColumn, After::EndOfLine},
    {"Rle4LiteralsThenEndOfLine", true, true, 40, 5, kLiteralPieces, After::EndOfLine},
    // A delta passes over edges that no command reaches.
    {"Rle8RunsThenDelta", false, false, 40, 5, kAroundOneColumn, After::DeltaRight},
    {"Rle4LiteralsThenDelta", true, true, 40, 5, kLiteralPieces, After::DeltaRight},
    // Columns of 255 and 256 pixels: distances of a command's length and one more.
    {"Rle8RunsOver255PixelColumns", false, false, 255, 3, kAround255, After::RunToTheEnd},
    {"Rle4LiteralsOver256PixelColumns", true, true, 256, 3, kAround255, After::RunToTheEnd},
    // Columns of one to three pixels: a command reaches dozens of edges.
    {"Rle8RunsOverOnePixelColumns", false, false, 1, 300, kAround255, After::RunToTheEnd},
    {"Rle4RunsOverThreePixelColumns", true, false, 3, 100, kAround255, After::DeltaRight},
    {"Rle8LiteralsOverTwoPixelColumns", false, true, 2, 150, kLiteralPieces, After::EndOfLine},
    // Rows of two columns: the commands start at every pixel against the row's end and pass
    // it by every length, the run and literal after them too.
    {"Rle8RunsPastTheRowsEnd", false, false, 40, 2, kAroundOneColumn, After::PastTheEnd},
    {"Rle4RunsPastTheRowsEnd", true, false, 40, 2, kAroundOneColumn, After::PastTheEnd},
    {"Rle8LiteralsPastTheRowsEnd", false, true, 40, 2, kLiteralPieces, After::PastTheEnd},
    {"Rle4LiteralsPastTheRowsEnd", true, true, 40, 2, kLiteralPieces, After::PastTheEnd},
    // RLE4 columns of an odd width: edges fall on a high nibble and on a low one in turn.
    {"Rle4RunsOverOddColumns", true, false, 41, 5, kAroundOneColumn, After::RunToTheEnd},
    {"Rle4LiteralsOverOddColumns", true, true, 7, 40, kLiteralPieces, After::DeltaRight},
    {"Rle4RunsOverOnePixelColumns", true, false, 1, 300, kAround255, After::EndOfLine},
};

class RleEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RleEdgeTest, EveryStartAgainstTheColumnEdgesEqualsTheWholePictureStretched)
{
    const EdgeCase& c = GetParam();
    int height = 0;
    const std::vector<uint8_t> bytes = edgeFile(c, height);
    expectTheWholePictureStretched(bytes, c.columns, height, c.nibbles);
}

INSTANTIATE_TEST_SUITE_P(Edges, RleEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RLE4 rows drawn command by command, each row a case of its own, so that a nibble drawn
// wrong shows in its own thumbnail row. The rows are 203 pixels, an odd width, in columns of
// 29, so that edges and the row's end fall on both halves of a byte. Rows of one case differ,
// so that what an earlier row drew and a later one does not would show too.
struct NibbleRowCase {
    const char* name;
    // Appends the commands of the i-th row (one more where it moves up by a delta), all but
    // the last end of line; gives how many rows they take.
    int (*row)(std::vector<uint8_t>& out, int i, Noise& noise);
    int count;  // of such calls
};

void PrintTo(const NibbleRowCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kNibbleWidth = 203;
constexpr int kNibbleColumns = 7;

void literalOf(std::vector<uint8_t>& out, int n, Noise& noise)
{
    put(out, 0, n);
    const int bytes = (n + 1) / 2;
    for (int i = 0; i < bytes + bytes % 2; ++i)
        out.push_back(uint8_t(noise.next()));
}

// A command of length 1 to 66 (a run, or a literal from 3), started on an even or an odd
// pixel, after a lead that is also odd or even, then a literal of five and a run to the end.
// So every length starts on both halves of a byte and is followed by another command.
int oddAndEvenStarts(std::vector<uint8_t>& out, int y, Noise& noise)
{
    const int length = 1 + (y / 4) % 66;
    const bool literal = (y / 2) % 2 == 1 && length >= 3;
    const int lead = 10 + y % 2;
    runOf(out, lead, noise);
    if (literal)
        literalOf(out, length, noise);
    else
        runOf(out, length, noise);
    literalOf(out, 5, noise);
    runOf(out, kNibbleWidth - lead - length - 5, noise);
    return 1;
}

// Commands as long as a drawn piece and longer, up to 255, over both halves of a byte.
int aroundThePiece(std::vector<uint8_t>& out, int y, Noise& noise)
{
    static const int kLengths[] = {93, 94, 95, 96, 97, 98, 127, 128, 129, 190, 191, 192};
    const int length = kLengths[(y / 4) % std::size(kLengths)];
    const int lead = 1 + y % 2;
    runOf(out, lead, noise);
    if ((y / 2) % 2 == 1)
        literalOf(out, length, noise);
    else
        runOf(out, length, noise);
    runOf(out, kNibbleWidth - lead - length, noise);
    return 1;
}

// A delta right of 1 to 4 pixels after a lead of every phase, landing on either half of a
// byte, then more commands; every fourth row ends right after the delta.
int deltasMidByte(std::vector<uint8_t>& out, int y, Noise& noise)
{
    const int lead = 20 + y % 5;
    const int right = 1 + (y / 5) % 4;
    runOf(out, lead, noise);
    put(out, 0, 2);
    put(out, right, 0);
    if (y % 4 == 3)
        return 1;
    if (y % 2 == 0)
        literalOf(out, 7, noise);
    else
        runOf(out, 7, noise);
    runOf(out, kNibbleWidth - lead - right - 7 - y % 3, noise);
    return 1;
}

// Rows drawn whole, and rows between them ended early at every pixel of two columns, or
// left by a delta up, so that the next row starts part way along and its first pixels are
// never drawn.
int rowsLeftHalfDrawn(std::vector<uint8_t>& out, int y, Noise& noise)
{
    if (y % 3 == 0) {
        runOf(out, 3, noise);
        literalOf(out, 61, noise);
        runOf(out, kNibbleWidth - 64, noise);
        return 1;
    }
    const int stop = 20 + (y / 3) % 60;
    if (y % 3 == 1) {
        runOf(out, stop, noise);
        return 1;
    }
    literalOf(out, stop, noise);
    put(out, 0, 2);
    put(out, 0, 1);  // right by none, up one: the next row starts at stop
    runOf(out, kNibbleWidth - stop, noise);
    return 2;
}

const NibbleRowCase kNibbleRowCases[] = {
    {"OddAndEvenStartsOfEveryLength", oddAndEvenStarts, 4 * 66},
    {"CommandsAroundTheDrawnPiece", aroundThePiece, 4 * 12},
    {"DeltasLandingMidByte", deltasMidByte, 5 * 4 * 2},
    {"RowsLeftHalfDrawn", rowsLeftHalfDrawn, 3 * 60},
};

std::vector<uint8_t> nibbleRowFile(const NibbleRowCase& c, int& height)
{
    Noise noise(uint64_t(c.count) * 7919);
    std::vector<uint8_t> commands;
    height = 0;
    for (int i = 0; i < c.count; ++i) {
        height += c.row(commands, i, noise);
        put(commands, 0, 0);
    }
    put(commands, 0, 1);
    BmpFields raw;
    raw.width = kNibbleWidth;
    raw.height = height;
    raw.bitCount = 4;
    raw.compression = kBmpRle4;
    std::vector<uint32_t> palette = FixturePalette(16);
    palette[0] = 0xFFF0E8;
    raw.palette = palette;
    raw.pixels = commands;
    return WriteBmp(raw);
}

class RleNibbleRowTest : public ::testing::TestWithParam<NibbleRowCase> {};

TEST_P(RleNibbleRowTest, EveryRowEqualsTheWholePictureStretched)
{
    const NibbleRowCase& c = GetParam();
    int height = 0;
    const std::vector<uint8_t> bytes = nibbleRowFile(c, height);
    expectTheWholePictureStretched(bytes, kNibbleColumns, height, true);
}

INSTANTIATE_TEST_SUITE_P(Rows, RleNibbleRowTest, ::testing::ValuesIn(kNibbleRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
