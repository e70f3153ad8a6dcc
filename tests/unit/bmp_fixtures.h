#pragma once
// Windows bitmap files built in memory for the tests, in every variant the decoder reads,
// each with the picture it must decode to. Nothing binary is kept in the repository.

#include "platform/image/bitmap.h"
#include "tools/bmp_headers.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bmpfix {

enum class Encoding {
    Indexed1,
    Indexed4,
    Indexed8,
    Rle4,
    Rle8,
    Rgb555,    // 16 bits without masks; the spare top bit is set to prove it is ignored
    Masks565,  // 16 bits, BI_BITFIELDS
    Rgb24,
    Rgb32,    // the fourth byte holds noise
    Masks32,  // BI_BITFIELDS with the usual 8-bit masks and no alpha mask, noise in the top byte
    Masks32Wide,  // BI_BITFIELDS with 10-bit channels and a 2-bit alpha mask, opaque
};

enum class Rows { BottomUp, TopDown };

struct BmpVariant {
    std::string name;
    BmpHeader header = BmpHeader::Info;
    Encoding encoding = Encoding::Rgb24;
    Rows rows = Rows::BottomUp;
    int colorsUsed = 0;  // palette entries written, 0 for all; pixels still use every index
    int gapBytes = 0;
    bool dropFinalPadding = false;
};

struct BmpFixture {
    BmpFields raw;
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

// While it lives, thumbnails on this thread are computed without what the seam allows (the
// wide vectors, AVX-512); then as before.
template <bool (*kAllow)(bool)>
class Disallowed {
public:
    Disallowed() : before_(kAllow(false)) {}
    ~Disallowed() { kAllow(before_); }
    Disallowed(const Disallowed&) = delete;
    Disallowed& operator=(const Disallowed&) = delete;

private:
    bool before_;
};

// The thumbnail as computed without the wide vectors: RLE4 rows summed by their edges, the
// lanes of 3-byte pixels spread over the columns a pixel at a time.
inline std::optional<Bitmap> withoutWideVectors(const std::vector<uint8_t>& bytes, int width,
                                                int height)
{
    const Disallowed<UseWideVectorsForThumbnails> plain;
    return DecodeBmpThumbnail(bytes, width, height);
}

// The thumbnail as computed without AVX-512 where the processor has it: the AVX2 steps.
inline std::optional<Bitmap> withoutAvx512(const std::vector<uint8_t>& bytes, int width, int height)
{
    const Disallowed<UseAvx512ForThumbnails> avx2;
    return DecodeBmpThumbnail(bytes, width, height);
}

}  // namespace bmpfix
