// Writes the seed corpus of the picture fuzz targets into the directory given (fuzz/corpus/):
// small pictures of every format and of the variants each format has, made by our writers and
// Debian's encoders, each behind the bytes that choose the thumbnail's size and background.

#include "tools/jpeg_writer.h"
#include "tools/picture_files.h"

#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds small gradient pictures, encodes them, and stores each result behind a few prefix bytes
// in a corpus subdirectory named for a decoder. Three passes run in turn: the project's picture
// writers, ImageMagick conversions of one PNG, and a JPEG with an EXIF block spliced in. The first
// two go through files in a scratch directory, which main creates beforehand and removes after the
// last pass; the third works in memory. A failed seed is remembered in a flag while the remaining
// ones are still attempted, so the exit status covers the whole run.
Bitmap ramps(int width, int height, uint32_t alpha)
{
    // Red rises from left to right, green from top to bottom, and blue is the low byte of x * y.
    // In a picture 33 wide, x = 16 gives red 16 * 255 / 32 = 127 and x = 32 gives 255. The divisor
    // is held at 1 or more so that a width or height of one pixel does not divide by zero.
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = alpha << 24 |
                uint32_t(x * 255 / std::max(1, width - 1)) << 16 |
                uint32_t(y * 255 / std::max(1, height - 1)) << 8 | uint32_t((x * y) & 0xFF);
    return b;
}

// A file that cannot be opened gives an empty vector, which writeSeed then reports as a failure.
std::vector<uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The prefix comes by value because the picture's bytes are appended to that copy. An empty
// picture is refused before anything is created, so a failed read leaves no seed made of prefix
// bytes alone.
bool writeSeed(const fs::path& dir, const std::string& name, std::vector<uint8_t> prefix,
               const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return false;
    fs::create_directories(dir);
    prefix.insert(prefix.end(), bytes.begin(), bytes.end());
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
    // Flushing before the test brings out errors of opening and writing alike; left to the
    // destructor, a late write error would go unnoticed.
    return bool(out.flush());
}

// The name goes into both the scratch file's and the seed's name. Alpha must fit one byte, since
// ramps shifts it to the top of the pixel.
struct Variant {
    const char* name;
    int width, height;
    uint32_t alpha;
    std::vector<std::string> convertOptions;  // ImageMagick options: a variant of the format
};

// Each option travels as its own argument, so the parentheses among the options need no quoting.
// The call waits for the program; one that cannot start or crashes gives a negative code and
// counts as false.
bool convertTo(const fs::path& from, const std::vector<std::string>& options, const fs::path& to)
{
    QStringList arguments{QString::fromStdString(from.string())};
    for (const std::string& option : options)
        arguments << QString::fromStdString(option);
    arguments << QString::fromStdString(to.string());
    return QProcess::execute("convert", arguments) == 0;
}

// Each format's writer of this project, at a few sizes, one with alpha.
bool writeOwnPictures(const fs::path& corpus, const fs::path& scratch)
{
    struct Target {
        PictureKind kind;
        const char* dir;
        std::vector<uint8_t> extra;  // bytes after the size and background (the format choice)
    };
    const Target targets[] = {
        {PictureKind::Jpeg, "jpeg_decode", {}},         {PictureKind::Png, "png_decode", {}},
        {PictureKind::InterlacedPng, "png_decode", {}}, {PictureKind::Webp, "webp_decode", {}},
        {PictureKind::Jxl, "jxl_decode", {}},           {PictureKind::Avif, "avif_decode", {}},
        {PictureKind::Heic, "heif_decode", {}},         {PictureKind::Svg, "svg_decode", {}},
        {PictureKind::Svgz, "svg_decode", {}},          {PictureKind::Gif, "gif_tiff_decode", {0}},
        {PictureKind::Tiff, "gif_tiff_decode", {1}},
    };
    const Variant variants[] = {
        {"1x1", 1, 1, 0xFF, {}},
        {"16x12", 16, 12, 0xFF, {}},
        {"33x17_alpha", 33, 17, 0x80, {}},
    };
    bool ok = true;
    for (const Target& target : targets) {
        for (const Variant& variant : variants) {
            // Png and InterlacedPng have the same extension and so share this path. The later kind
            // overwrites the earlier one's file, whose bytes are already in a seed by then.
            const fs::path file =
                scratch / (std::string(variant.name) + "." + InfoOf(target.kind).extension);
            const std::string error = WritePicture(
                ramps(variant.width, variant.height, variant.alpha), target.kind, file.string());
            if (!error.empty()) {
                std::fprintf(stderr, "muralo_picture_seeds: %s\n", error.c_str());
                ok = false;
                continue;
            }
            // Gif seeds start 7, 5, 0xC0, 0 and Tiff seeds 7, 5, 0xC0, 1; for the other kinds the
            // picture follows the three bytes directly.
            std::vector<uint8_t> prefix = {7, 5, 0xC0};
            prefix.insert(prefix.end(), target.extra.begin(), target.extra.end());
            // The kind's name leads the seed's name, which keeps Png_1x1 and InterlacedPng_1x1
            // apart in their common directory.
            ok &= writeSeed(corpus / target.dir,
                            std::string(InfoOf(target.kind).name) + "_" + variant.name, prefix,
                            readBytes(file));
        }
    }
    return ok;
}

// Variants that ImageMagick writes from a PNG: progressive, grey and CMYK JPEG, grey, palette
// and 16-bit PNG, an animated GIF, a TIFF of two pages.
bool writeConvertedPictures(const fs::path& corpus, const fs::path& scratch)
{
    const fs::path png = scratch / "source.png";
    WritePicture(ramps(24, 16, 0xFF), PictureKind::Png, png.string());
    // The extension does more than name the file: where the options give no output format,
    // ImageMagick chooses it from the extension.
    struct Converted {
        const char* dir;
        const char* name;
        const char* extension;
        std::vector<std::string> options;
        std::vector<uint8_t> extra;
    };
    const Converted converted[] = {
        {"jpeg_decode", "progressive", "jpg", {"-interlace", "JPEG"}, {}},
        {"jpeg_decode", "grey", "jpg", {"-colorspace", "Gray"}, {}},
        {"jpeg_decode", "cmyk", "jpg", {"-colorspace", "CMYK"}, {}},
        {"png_decode", "grey", "png", {"-colorspace", "Gray", "-define", "png:color-type=0"}, {}},
        {"png_decode", "palette", "png", {"-colors", "16", "PNG8:"}, {}},
        {"png_decode", "16bit", "png", {"-depth", "16", "PNG64:"}, {}},
        {"gif_tiff_decode", "animated", "gif", {"(", "+clone", "-negate", ")", "-loop", "0"}, {0}},
        {"gif_tiff_decode", "two_pages", "tif", {"(", "+clone", "-flip", ")"}, {1}},
    };
    bool ok = true;
    for (const Converted& c : converted) {
        std::vector<std::string> options = c.options;
        fs::path to = scratch / (std::string(c.name) + "." + c.extension);
        std::string prefixFormat;
        // A last option ending in a colon is an output format, which ImageMagick wants joined to
        // the file name. For "palette", PNG8: leaves the options and is put before the path of
        // palette.png. The test looks at the final character, so png:color-type=0 stays an
        // ordinary option.
        if (!options.empty() && options.back().back() == ':') {
            prefixFormat = options.back();
            options.pop_back();
        }
        if (!convertTo(png, options, prefixFormat + to.string())) {
            std::fprintf(stderr, "muralo_picture_seeds: convert failed for %s\n", c.name);
            ok = false;
            continue;
        }
        std::vector<uint8_t> prefix = {20, 9, 0x40};
        prefix.insert(prefix.end(), c.extra.begin(), c.extra.end());
        // Reads from the plain path, as the format prefix is no part of the file's name on disk.
        ok &= writeSeed(corpus / c.dir, c.name, prefix, readBytes(to));
    }
    return ok;
}

// A JPEG turned by its EXIF orientation.
bool writeTurnedJpeg(const fs::path& corpus)
{
    std::vector<uint8_t> jpeg = *EncodeJpeg(ramps(24, 16, 0xFF), 90);
    const uint8_t app1[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0,    0,    'M', 'M',
                            0,    42,   0, 0,  0,   8,   0,   1,   0x01, 0x12, 0,   3,
                            0,    0,    0, 1,  0,   6,   0,   0,   0,    0,    0,   0};
    // The block goes behind the two-byte start-of-image marker, which has to stay at the very
    // front for the data to be recognised as JPEG.
    jpeg.insert(jpeg.begin() + 2, std::begin(app1), std::end(app1));
    return writeSeed(corpus / "jpeg_decode", "exif_orientation_6", {9, 14, 0}, jpeg);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: muralo_picture_seeds CORPUS-DIRECTORY\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const fs::path corpus = argv[1];
    const fs::path scratch = fs::temp_directory_path() / "muralo-picture-seeds";
    fs::create_directories(scratch);
    // Needs the scratch directory to exist already, as WritePicture does not create directories.
    // The later passes use &= rather than &&, so they run even after this one has failed.
    bool ok = writeOwnPictures(corpus, scratch);
    ok &= writeConvertedPictures(corpus, scratch);
    ok &= writeTurnedJpeg(corpus);
    fs::remove_all(scratch);
    return ok ? 0 : 1;
}
