// OS/2's Huffman 1D bitmaps: 1-bit rows in the modified Huffman code of Group 3 fax (ITU-T
// T.4, one-dimensional): each row alternates runs of white and black from a white one (of
// length 0 where the row starts black), each run a make-up code of a multiple of 64 or none,
// then a terminating code of 0 to 63; an end-of-line code (eleven zeros and a one, after any
// zeros that fill to a byte) may come before each row. White is index 0 of the palette, black
// index 1. Rows come from the bottom, as the bitmap's; a code the tables do not know ends the
// data, and the rows it leaves undrawn are index 0.

#include "platform/image/bmp_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace {

struct Code {
    uint16_t run;
    uint8_t bits;  // the code's length
    uint16_t code;
};

// The codes that end a run: white, then black, of 0 to 63 pixels.
constexpr Code kWhiteEnds[] = {
    {0, 8, 0x35},  {1, 6, 0x07},  {2, 4, 0x07},  {3, 4, 0x08},  {4, 4, 0x0B},  {5, 4, 0x0C},
    {6, 4, 0x0E},  {7, 4, 0x0F},  {8, 5, 0x13},  {9, 5, 0x14},  {10, 5, 0x07}, {11, 5, 0x08},
    {12, 6, 0x08}, {13, 6, 0x03}, {14, 6, 0x34}, {15, 6, 0x35}, {16, 6, 0x2A}, {17, 6, 0x2B},
    {18, 7, 0x27}, {19, 7, 0x0C}, {20, 7, 0x08}, {21, 7, 0x17}, {22, 7, 0x03}, {23, 7, 0x04},
    {24, 7, 0x28}, {25, 7, 0x2B}, {26, 7, 0x13}, {27, 7, 0x24}, {28, 7, 0x18}, {29, 8, 0x02},
    {30, 8, 0x03}, {31, 8, 0x1A}, {32, 8, 0x1B}, {33, 8, 0x12}, {34, 8, 0x13}, {35, 8, 0x14},
    {36, 8, 0x15}, {37, 8, 0x16}, {38, 8, 0x17}, {39, 8, 0x28}, {40, 8, 0x29}, {41, 8, 0x2A},
    {42, 8, 0x2B}, {43, 8, 0x2C}, {44, 8, 0x2D}, {45, 8, 0x04}, {46, 8, 0x05}, {47, 8, 0x0A},
    {48, 8, 0x0B}, {49, 8, 0x52}, {50, 8, 0x53}, {51, 8, 0x54}, {52, 8, 0x55}, {53, 8, 0x24},
    {54, 8, 0x25}, {55, 8, 0x58}, {56, 8, 0x59}, {57, 8, 0x5A}, {58, 8, 0x5B}, {59, 8, 0x4A},
    {60, 8, 0x4B}, {61, 8, 0x32}, {62, 8, 0x33}, {63, 8, 0x34},
};
constexpr Code kBlackEnds[] = {
    {0, 10, 0x37},  {1, 3, 0x02},   {2, 2, 0x03},   {3, 2, 0x02},   {4, 3, 0x03},   {5, 4, 0x03},
    {6, 4, 0x02},   {7, 5, 0x03},   {8, 6, 0x05},   {9, 6, 0x04},   {10, 7, 0x04},  {11, 7, 0x05},
    {12, 7, 0x07},  {13, 8, 0x04},  {14, 8, 0x07},  {15, 9, 0x18},  {16, 10, 0x17}, {17, 10, 0x18},
    {18, 10, 0x08}, {19, 11, 0x67}, {20, 11, 0x68}, {21, 11, 0x6C}, {22, 11, 0x37}, {23, 11, 0x28},
    {24, 11, 0x17}, {25, 11, 0x18}, {26, 12, 0xCA}, {27, 12, 0xCB}, {28, 12, 0xCC}, {29, 12, 0xCD},
    {30, 12, 0x68}, {31, 12, 0x69}, {32, 12, 0x6A}, {33, 12, 0x6B}, {34, 12, 0xD2}, {35, 12, 0xD3},
    {36, 12, 0xD4}, {37, 12, 0xD5}, {38, 12, 0xD6}, {39, 12, 0xD7}, {40, 12, 0x6C}, {41, 12, 0x6D},
    {42, 12, 0xDA}, {43, 12, 0xDB}, {44, 12, 0x54}, {45, 12, 0x55}, {46, 12, 0x56}, {47, 12, 0x57},
    {48, 12, 0x64}, {49, 12, 0x65}, {50, 12, 0x52}, {51, 12, 0x53}, {52, 12, 0x24}, {53, 12, 0x37},
    {54, 12, 0x38}, {55, 12, 0x27}, {56, 12, 0x28}, {57, 12, 0x58}, {58, 12, 0x59}, {59, 12, 0x2B},
    {60, 12, 0x2C}, {61, 12, 0x5A}, {62, 12, 0x66}, {63, 12, 0x67},
};

// The make-up codes of 64 to 1728 pixels, white then black, and those of 1792 to 2560 both
// colours share.
constexpr Code kWhiteMakeUps[] = {
    {64, 5, 0x1B},   {128, 5, 0x12},  {192, 6, 0x17},  {256, 7, 0x37},  {320, 8, 0x36},
    {384, 8, 0x37},  {448, 8, 0x64},  {512, 8, 0x65},  {576, 8, 0x68},  {640, 8, 0x67},
    {704, 9, 0xCC},  {768, 9, 0xCD},  {832, 9, 0xD2},  {896, 9, 0xD3},  {960, 9, 0xD4},
    {1024, 9, 0xD5}, {1088, 9, 0xD6}, {1152, 9, 0xD7}, {1216, 9, 0xD8}, {1280, 9, 0xD9},
    {1344, 9, 0xDA}, {1408, 9, 0xDB}, {1472, 9, 0x98}, {1536, 9, 0x99}, {1600, 9, 0x9A},
    {1664, 6, 0x18}, {1728, 9, 0x9B},
};
constexpr Code kBlackMakeUps[] = {
    {64, 10, 0x0F},   {128, 12, 0xC8},  {192, 12, 0xC9},  {256, 12, 0x5B},  {320, 12, 0x33},
    {384, 12, 0x34},  {448, 12, 0x35},  {512, 13, 0x6C},  {576, 13, 0x6D},  {640, 13, 0x4A},
    {704, 13, 0x4B},  {768, 13, 0x4C},  {832, 13, 0x4D},  {896, 13, 0x72},  {960, 13, 0x73},
    {1024, 13, 0x74}, {1088, 13, 0x75}, {1152, 13, 0x76}, {1216, 13, 0x77}, {1280, 13, 0x52},
    {1344, 13, 0x53}, {1408, 13, 0x54}, {1472, 13, 0x55}, {1536, 13, 0x5A}, {1600, 13, 0x5B},
    {1664, 13, 0x64}, {1728, 13, 0x65},
};
constexpr Code kSharedMakeUps[] = {
    {1792, 11, 0x08}, {1856, 11, 0x0C}, {1920, 11, 0x0D}, {1984, 12, 0x12}, {2048, 12, 0x13},
    {2112, 12, 0x14}, {2176, 12, 0x15}, {2240, 12, 0x16}, {2304, 12, 0x17}, {2368, 12, 0x1C},
    {2432, 12, 0x1D}, {2496, 12, 0x1E}, {2560, 12, 0x1F},
};

// No code is longer than 13 bits: a table indexed by the next 13 bits gives the code they
// start with (its length 0 where none does).
constexpr int kLongestCode = 13;

struct Entry {
    uint16_t run = 0;
    uint8_t bits = 0;
};
using CodeTable = std::array<Entry, 1 << kLongestCode>;

void enter(CodeTable& table, const Code& code)
{
    const int free = kLongestCode - code.bits;
    const size_t first = size_t(code.code) << free;
    for (size_t i = 0; i < (size_t(1) << free); ++i)
        table[first + i] = Entry{code.run, code.bits};
}

CodeTable tableOf(std::span<const Code> ends, std::span<const Code> makeUps)
{
    CodeTable table{};
    for (std::span<const Code> codes : {ends, makeUps, std::span<const Code>(kSharedMakeUps)})
        for (const Code& code : codes)
            enter(table, code);
    return table;
}

const CodeTable& whiteCodes()
{
    static const CodeTable table = tableOf(kWhiteEnds, kWhiteMakeUps);
    return table;
}

const CodeTable& blackCodes()
{
    static const CodeTable table = tableOf(kBlackEnds, kBlackMakeUps);
    return table;
}

// The bits of the pixel data from its first byte's highest bit on, read in pieces.
class BitReader {
public:
    BitReader(ByteSource& source, uint64_t at) : source_(source), at_(at) {}

    // The next count (at most kLongestCode) bits, zeros past the end.
    uint32_t peek(int count)
    {
        while (held_ < count && fill()) {
        }
        const uint64_t bits =
            held_ >= count ? buffer_ >> (held_ - count) : buffer_ << (count - held_);
        return uint32_t(bits & ((uint64_t(1) << count) - 1));
    }

    void skip(int count) { held_ -= std::min(count, held_); }

    // Whether bits are left.
    bool more() { return held_ > 0 || fill(); }

private:
    // Takes the next byte into the buffer; false at the end of the data.
    bool fill()
    {
        if (next_ == end_) {
            const uint64_t left = source_.size() - std::min(source_.size(), at_);
            const size_t length = size_t(std::min<uint64_t>(left, kPiece));
            next_ = length > 0 ? source_.bytesAt(at_, length) : nullptr;
            if (!next_)
                return false;
            end_ = next_ + length;
            at_ += length;
        }
        buffer_ = buffer_ << 8 | *next_++;
        held_ += 8;
        return true;
    }

    static constexpr size_t kPiece = 64 * 1024;

    ByteSource& source_;
    uint64_t at_;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t buffer_ = 0;  // its lowest held_ bits are those not yet taken
    int held_ = 0;
};

class HuffmanWalk {
public:
    HuffmanWalk(ByteSource& source, const BmpLayout& layout, RowSink& sink)
        : bits_(source, layout.pixelOffset), layout_(layout), sink_(sink),
          row_(size_t(layout.rowBytes), 0)
    {
    }

    void walk()
    {
        int line = 0;
        for (bool coded = true; line < layout_.height; ++line) {
            std::fill(row_.begin(), row_.end(), uint8_t(0));
            coded = coded && skipEndOfLine() && codeRow();
            sink_.packedRow(layout_.height - 1 - line, row_.data());
        }
    }

private:
    // Passes the fill zeros and the end-of-line code before a row, where there is one; false
    // at the end of the data.
    bool skipEndOfLine()
    {
        if (!bits_.more())
            return false;
        if (bits_.peek(11) != 0)
            return true;
        while (bits_.more() && bits_.peek(1) == 0)
            bits_.skip(1);
        bits_.skip(1);
        return bits_.more();
    }

    // One row's runs into row_; false where a code is not known.
    bool codeRow()
    {
        bool black = false;
        for (int x = 0; x < layout_.width; black = !black) {
            const std::optional<int> run = runOf(black ? blackCodes() : whiteCodes());
            if (!run)
                return false;
            if (black)
                paint(x, std::min(x + *run, layout_.width));
            x += *run;
        }
        return true;
    }

    // Make-up codes, then the terminating one: their pixels together.
    std::optional<int> runOf(const CodeTable& codes)
    {
        int run = 0;
        while (bits_.more()) {
            const Entry entry = codes[bits_.peek(kLongestCode)];
            if (entry.bits == 0)
                return std::nullopt;
            bits_.skip(entry.bits);
            // Make-up codes beyond the row's width add nothing it can show.
            run = std::min(run + entry.run, layout_.width + 1);
            if (entry.run < 64)
                return run;
        }
        return std::nullopt;
    }

    // Sets the bits of pixels begin to end - 1 (black, index 1).
    void paint(int begin, int end)
    {
        for (int x = begin; x < end; ++x)
            row_[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
    }

    BitReader bits_;
    const BmpLayout& layout_;
    RowSink& sink_;
    std::vector<uint8_t> row_;
};

}  // namespace

void WalkHuffmanRows(ByteSource& source, const BmpLayout& layout, RowSink& sink)
{
    HuffmanWalk(source, layout, sink).walk();
}
