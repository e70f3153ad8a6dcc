// Writes the bitmap seeds of the fuzz corpus: every variant the decoder reads, a few pixels
// big, and run-length files that jump, end lines early and stop without end-of-bitmap. The
// thumbnail seeds are the same files after two bytes that choose the thumbnail's size.
// The INI, Val and path seeds are written by hand.

#include "tests/unit/bmp_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace bmpfix;

struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Thumbnail sizes: smaller than the picture, larger, and one of each.
struct TargetSize {
    uint8_t width;
    uint8_t height;
};
constexpr TargetSize kTargets[] = {{2, 1}, {7, 5}, {1, 6}};

std::vector<uint8_t> sparseRle(Encoding encoding, int width, int height)
{
    BmpFields raw;
    raw.width = width;
    raw.height = height;
    raw.bitCount = encoding == Encoding::Rle4 ? 4 : 8;
    raw.compression = encoding == Encoding::Rle4 ? kBmpRle4 : kBmpRle8;
    raw.palette = FixturePalette(encoding == Encoding::Rle4 ? 16 : 6);
    raw.colorsUsed = encoding == Encoding::Rle4 ? 0 : 6;
    raw.pixels = SparseRle(width, height, encoding);
    return WriteBmp(raw);
}

std::vector<Seed> seeds()
{
    std::vector<Seed> all;
    for (const BmpVariant& variant : AllVariants())
        all.push_back({variant.name, MakeBmp(variant, 5, 3).bytes});
    all.push_back({"sparse_rle8_9x7", sparseRle(Encoding::Rle8, 9, 7)});
    all.push_back({"sparse_rle4_6x5", sparseRle(Encoding::Rle4, 6, 5)});
    return all;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// Writes into <corpus>/bmp_decode/ and <corpus>/bmp_thumbnail/.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    std::filesystem::create_directories(corpus / "bmp_decode");
    std::filesystem::create_directories(corpus / "bmp_thumbnail");
    size_t index = 0;
    for (const Seed& seed : seeds()) {
        writeFile(corpus / "bmp_decode" / (seed.name + ".bmp"), seed.bytes);
        const TargetSize size = kTargets[index++ % std::size(kTargets)];
        std::vector<uint8_t> prefixed = {uint8_t(size.width - 1), uint8_t(size.height - 1)};
        prefixed.insert(prefixed.end(), seed.bytes.begin(), seed.bytes.end());
        writeFile(corpus / "bmp_thumbnail" / (seed.name + ".bin"), prefixed);
    }
    return 0;
}
