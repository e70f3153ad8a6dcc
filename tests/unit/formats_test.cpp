// The picture formats told by their first bytes, and the file names the list takes.

#include "platform/image/formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

// The whole literal, NUL bytes included.
template <size_t N>
std::string withNuls(const char (&text)[N])
{
    // N counts the literal's closing NUL as well, so "II*\0" has N = 5 and gives four bytes.
    // Building the string from the pointer alone would stop at the first NUL.
    return std::string(text, N - 1);
}

struct SignatureRow {
    const char* name;
    // A plain literal converted to this string ends at its first NUL, so heads whose later bytes
    // matter go through withNuls.
    std::string head;
    ImageFormat format;
};

// The first bytes of each format, and near misses.
TEST(RecogniseImageFormat, ByTheFirstBytes)
{
    // Some literals are split because a hex escape takes in all hex digits that follow: "\x18"
    // joined to "ftyp" would swallow the "f". In the ftyp rows the main brand comes first and the
    // compatible ones after four more bytes; mif1 is settled by that later list, avif giving Avif
    // and heic Heif. In the internal subset row, the quoted ">" must not be taken for the end of
    // the DOCTYPE.
    const SignatureRow rows[] = {
        {"Bmp", "BM\x36\0\0\0", ImageFormat::Bmp},
        {"Os2BitmapArray",
         withNuls("BA\x0E\0\0\0\0\0\0\0\0\x04\0\x03"
                  "BM"),
         ImageFormat::Bmp},
        {"BaThenText", withNuls("BA\x0E\0\0\0\0\0\0\0\0\x04\0\x03hi"), ImageFormat::Unknown},
        {"Jpeg", "\xFF\xD8\xFF\xE0", ImageFormat::Jpeg},
        {"Png", "\x89PNG\r\n\x1A\n", ImageFormat::Png},
        {"PngWithoutItsEnd", "\x89PNG\r\n", ImageFormat::Unknown},
        {"Webp", withNuls("RIFF\x10\0\0\0WEBPVP8L"), ImageFormat::Webp},
        {"RiffWave", withNuls("RIFF\x10\0\0\0WAVEfmt "), ImageFormat::Unknown},
        {"JxlCodestream", "\xFF\x0A\xFA", ImageFormat::Jxl},
        {"JxlContainer", withNuls("\0\0\0\x0CJXL \r\n\x87\n"), ImageFormat::Jxl},
        {"Avif",
         withNuls("\0\0\0\x18"
                  "ftypavif\0\0\0\0avifmif1"),
         ImageFormat::Avif},
        {"AvifCompatibleBrand",
         withNuls("\0\0\0\x18"
                  "ftypmif1\0\0\0\0mif1avif"),
         ImageFormat::Avif},
        {"Heic",
         withNuls("\0\0\0\x14"
                  "ftypheic\0\0\0\0mif1"),
         ImageFormat::Heif},
        {"HeifGeneralBrand",
         withNuls("\0\0\0\x14"
                  "ftypmif1\0\0\0\0heic"),
         ImageFormat::Heif},
        {"Mp4Video",
         withNuls("\0\0\0\x14"
                  "ftypisom\0\0\0\0mp41"),
         ImageFormat::Unknown},
        {"Gif87", "GIF87a", ImageFormat::Gif},
        {"Gif89", "GIF89a", ImageFormat::Gif},
        {"TiffIntel", withNuls("II*\0"), ImageFormat::Tiff},
        {"TiffMotorola", withNuls("MM\0*"), ImageFormat::Tiff},
        {"SvgBare", "<svg xmlns='http://www.w3.org/2000/svg'>", ImageFormat::Svg},
        {"SvgAfterProlog",
         "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- drawn -->\n"
         "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x'>\n<svg>",
         ImageFormat::Svg},
        {"SvgAfterInternalSubset", "<!DOCTYPE svg [<!ENTITY a '>'>]><svg/>", ImageFormat::Svg},
        {"Svgz", "\x1F\x8B\x08", ImageFormat::Svg},
        {"OtherXml", "<?xml version='1.0'?><html>", ImageFormat::Unknown},
        {"SvgLikeElement", "<svgfoo>", ImageFormat::Unknown},
        {"Text", "hello", ImageFormat::Unknown},
        {"Empty", "", ImageFormat::Unknown},
    };
    for (const SignatureRow& row : rows) {
        // The length is passed along with the pointer, so NUL bytes inside a head are seen and the
        // empty row arrives as zero bytes.
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.head.data());
        EXPECT_EQ(RecogniseImageFormat({bytes, row.head.size()}), row.format) << row.name;
    }
}

TEST(PictureFileNames, EveryExtensionCaseBlind)
{
    // Only the last extension counts, so ".png.txt" is refused, and it needs its dot, which "png"
    // and "apng" lack. It must also match in full: "a.heics" fails although "a.heic" passes.
    const std::pair<const char*, bool> rows[] = {
        {"a.bmp", true},  {"A.BMP", true},     {"a.Jpg", true},  {"a.jpeg", true},
        {"a.JPE", true},  {"a.png", true},     {"a.webp", true}, {"a.jxl", true},
        {"a.avif", true}, {"a.svg", true},     {"a.svgz", true}, {"a.gif", true},
        {"a.tif", true},  {"a.TIFF", true},    {"a.dib", true},  {"a.txt", false},
        {"png", false},   {".png.txt", false}, {"apng", false},  {"a.heic", true},
        {"a.HEIF", true}, {"a.heics", false},
    };
    for (const auto& [name, picture] : rows)
        EXPECT_EQ(IsPictureFileName(name), picture) << name;
    // The bitmap check is the narrower one: a .png name is a picture in the table above but not a
    // bitmap.
    EXPECT_TRUE(IsBitmapFileName("X.Bmp"));
    EXPECT_FALSE(IsBitmapFileName("x.png"));
}

}  // namespace
