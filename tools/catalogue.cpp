// The sample wallpapers and their layouts.

#include "tools/catalogue.h"

#include "tools/indexed_bitmap.h"
#include "tools/patterns.h"

#include <array>

namespace {

constexpr SampleUse kTile = SampleUse::Tile;
constexpr SampleUse kPicture = SampleUse::Picture;

// The type in the format column decides how EncodeSample encodes a row. Rle4 and Rle8 rows must
// stay bottom-up, or EncodeBmp returns nothing. Keep the 10 in step with the rows: a larger number
// would compile and leave entries with a null name and a null draw function.
const std::array<SampleSpec, 10> kSamples{{
    {"ICHIMATU.BMP", DrawIchimatsu, 64, 64, kTile, PaletteFormat::Bits1, BmpRowOrder::BottomUp},
    {"ASANOHA.BMP", DrawAsanoha, 120, 104, kTile, PaletteFormat::Bits4, BmpRowOrder::BottomUp},
    {"SEIGAIHA.BMP", DrawSeigaiha, 640, 480, kPicture, PaletteFormat::Rle4, BmpRowOrder::BottomUp},
    {"KOUSHI.BMP", DrawKoushi, 256, 256, kTile, PaletteFormat::Bits8, BmpRowOrder::BottomUp},
    {"NAMI.BMP", DrawNami, 1024, 768, kPicture, PaletteFormat::Rle8, BmpRowOrder::BottomUp},
    {"YOZORA.BMP", DrawYozora, 800, 600, kPicture, PaletteFormat::Rle8, BmpRowOrder::BottomUp},
    {"AKEBONO.BMP", DrawAkebono, 800, 600, kPicture, DirectFormat::Bits16, BmpRowOrder::BottomUp},
    {"YAGASURI.BMP", DrawYagasuri, 128, 128, kTile, DirectFormat::Bits24, BmpRowOrder::BottomUp},
    {"SHIPPOU.BMP", DrawShippou, 192, 192, kTile, DirectFormat::Bits32, BmpRowOrder::BottomUp},
    {"KIKKOU.BMP", DrawKikkou, 208, 180, kTile, DirectFormat::Bits24, BmpRowOrder::TopDown},
}};

size_t paletteLimit(PaletteFormat format)
{
    return size_t(1) << BitsPerPixel(PixelFormatOf(format));
}

}  // namespace

// Lists the samples.
std::span<const SampleSpec> SampleCatalogue()
{
    // The span points into the constant table above, so callers may keep it and own nothing.
    return kSamples;
}

// Encodes a drawing in the sample's layout.
std::optional<std::vector<uint8_t>> EncodeSample(const SampleSpec& sample, const Bitmap& picture)
{
    if (const auto* direct = std::get_if<DirectFormat>(&sample.format))
        return EncodeBmp(picture, *direct, sample.order);
    // The variant has two alternatives and the direct one has just been ruled out, so this get
    // finds its value.
    const PaletteFormat format = std::get<PaletteFormat>(sample.format);
    // A 4-bit sample may have at most 16 colours, run-length encoded or not. DrawSeigaiha stays
    // within that by snapping to a palette of 8 + 7 = 15.
    const auto indexed = IndexColours(picture, paletteLimit(format));
    if (!indexed)
        return std::nullopt;
    return EncodeBmp(*indexed, format, sample.order);
}
