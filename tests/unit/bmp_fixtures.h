#pragma once
// Windows bitmap files built in memory for the tests, in every variant the decoder reads,
// each with the picture it must decode to. Nothing binary is kept in the repository.

#include "platform/image/bitmap.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bmpfix {

enum class Header { Core, Os2Short, Os2, Info, V4, V5 };

enum class Encoding {
    Indexed1,
    Indexed4,
    Indexed8,
    Rle4,
    Rle8,
    Rgb555,    // 16 bits without masks; the spare top bit is set to prove it is ignored
    Masks565,  // 16 bits, BI_BITFIELDS
    Rgb24,
    Rgb32,        // the fourth byte holds noise
    Masks32,      // BI_BITFIELDS with the usual 8-bit masks, noise in the top byte
    Masks32Wide,  // BI_BITFIELDS with 10-bit channels
};

enum class Rows { BottomUp, TopDown };

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;

// Every field as it goes into the file, so that tests can write broken ones too.
struct RawBmp {
    Header header = Header::Info;
    int32_t width = 1;
    int32_t height = 1;  // negative: top-down
    uint16_t bitCount = 24;
    uint32_t compression = kBiRgb;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> palette;    // 0x00RRGGBB
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    std::vector<uint8_t> gap;         // bytes between the palette and the pixels
    std::vector<uint8_t> pixels;
    std::optional<uint32_t> offBits;  // written instead of the true pixel offset
};

std::vector<uint8_t> WriteBmp(const RawBmp& raw);

struct BmpVariant {
    std::string name;
    Header header = Header::Info;
    Encoding encoding = Encoding::Rgb24;
    Rows rows = Rows::BottomUp;
    int colorsUsed = 0;  // palette entries written, 0 for all; pixels still use every index
    int gapBytes = 0;
    bool dropFinalPadding = false;
};

struct BmpFixture {
    RawBmp raw;
    std::vector<uint8_t> bytes;
    Bitmap expected;
};

// Test output names a variant by its name.
void PrintTo(const BmpVariant& variant, std::ostream* out);

// Every variant the decoder reads, each named.
std::vector<BmpVariant> AllVariants();

// A picture of the given size in the variant, with varied colours and, for the
// indexed ones, runs and stretches of noise so that run-length data has both modes.
BmpFixture MakeBmp(const BmpVariant& variant, int width, int height);

// Distinct colours, entry 0 not black (so that "index 0" and "black" differ).
std::vector<uint32_t> FixturePalette(int count);

// Run-length data for palette indexes given top-down, ending in end-of-bitmap.
std::vector<uint8_t> EncodeRle(const std::vector<uint8_t>& indexes, int width, int height,
                               Encoding encoding);

// Run-length data that jumps with deltas, ends lines early, runs past the right edge and
// stops without end-of-bitmap.
std::vector<uint8_t> SparseRle(int width, int height, Encoding encoding);

// The first difference between two pictures, or the empty string when they are equal.
std::string Difference(const Bitmap& expected, const Bitmap& actual);

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string path_;
};

}  // namespace bmpfix
