// Run-length encoding of bitmap rows.

#include "tools/rle.h"

#include <algorithm>
#include <span>

namespace {

constexpr size_t kMaxRun = 255;

// Absolute mode starts at 3 pixels: the counts 0, 1 and 2 after the escape byte mean end of
// line, end of bitmap and delta.
constexpr size_t kMinAbsolute = 3;

// An encoded run pays from this length on; shorter ones go into absolute stretches.
size_t worthwhileRun(RunLength kind)
{
    return kind == RunLength::Rle8 ? 3 : 4;
}

// How many pixels from start one encoded run can give: repeats of one index in RLE8, of the
// pair starting there in RLE4.
size_t runAt(std::span<const uint8_t> row, size_t start, RunLength kind)
{
    const size_t limit = std::min(row.size(), start + kMaxRun);
    const size_t period = kind == RunLength::Rle8 ? 1 : 2;
    size_t end = start + 1;
    while (end < limit && row[end] == row[start + (end - start) % period])
        ++end;
    return end - start;
}

void appendEncodedRun(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, RunLength kind)
{
    out.push_back(uint8_t(pixels.size()));
    if (kind == RunLength::Rle8) {
        out.push_back(pixels[0]);
        return;
    }
    const uint8_t second = pixels.size() > 1 ? pixels[1] : 0;
    out.push_back(uint8_t((pixels[0] & 0x0F) << 4 | (second & 0x0F)));
}

// An absolute stretch: the escape, the count, the pixels (two to a byte in RLE4, high
// nibble first), padded to a whole number of 16-bit words.
void appendAbsolute(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, RunLength kind)
{
    out.push_back(0);
    out.push_back(uint8_t(pixels.size()));
    size_t bytes = 0;
    if (kind == RunLength::Rle8) {
        out.insert(out.end(), pixels.begin(), pixels.end());
        bytes = pixels.size();
    } else {
        for (size_t i = 0; i < pixels.size(); i += 2, ++bytes) {
            const uint8_t low = i + 1 < pixels.size() ? pixels[i + 1] & 0x0F : 0;
            out.push_back(uint8_t((pixels[i] & 0x0F) << 4 | low));
        }
    }
    if (bytes % 2)
        out.push_back(0);
}

// Pixels that no worthwhile run starts at, from start on.
size_t literalAt(std::span<const uint8_t> row, size_t start, RunLength kind)
{
    size_t end = start;
    while (end < row.size() && end - start < kMaxRun && runAt(row, end, kind) < worthwhileRun(kind))
        ++end;
    return end - start;
}

// Stretches too short for absolute mode go out as runs of one or two pixels.
void appendShortLiteral(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, RunLength kind)
{
    const size_t step = kind == RunLength::Rle8 ? 1 : 2;
    for (size_t i = 0; i < pixels.size(); i += step)
        appendEncodedRun(out, pixels.subspan(i, std::min(step, pixels.size() - i)), kind);
}

void appendRow(std::vector<uint8_t>& out, std::span<const uint8_t> row, RunLength kind)
{
    size_t x = 0;
    while (x < row.size()) {
        const size_t run = runAt(row, x, kind);
        if (run >= worthwhileRun(kind)) {
            appendEncodedRun(out, row.subspan(x, run), kind);
            x += run;
            continue;
        }
        const size_t literal = literalAt(row, x, kind);
        if (literal >= kMinAbsolute)
            appendAbsolute(out, row.subspan(x, literal), kind);
        else
            appendShortLiteral(out, row.subspan(x, literal), kind);
        x += literal;
    }
}

}  // namespace

// Encodes the rows, bottom one first.
std::vector<uint8_t> EncodeRunLength(const IndexedBitmap& picture, RunLength kind)
{
    std::vector<uint8_t> out;
    const std::span<const uint8_t> indexes(picture.indexes);
    for (int y = picture.height - 1; y >= 0; --y) {
        appendRow(out, indexes.subspan(size_t(y) * size_t(picture.width), size_t(picture.width)),
                  kind);
        if (y > 0) {
            out.push_back(0);
            out.push_back(0);
        }
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}
