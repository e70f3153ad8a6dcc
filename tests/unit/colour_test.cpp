// Colours as the picture means them: a solid colour written in each format with a Display P3
// or Adobe RGB profile embedded (by exiftool, avifenc, cjxl and heif-enc), and the same picture
// without one. The profiled file must show LittleCMS's own conversion of the unprofiled file's
// colour, within 2 levels, whole and in thumbnails; an embedded sRGB profile and no profile at
// all must leave the colour exactly as it is. PNG's gamma chunk, and a damaged profile, too.

#include "file_bytes.h"
#include "pixel_difference.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tests/unit/qt_application.h"
#include "tools/icc_profiles.h"
#include "tools/picture_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <zlib.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr uint32_t kColour = 0xFFC85028;  // 200, 80, 40

// A space the tests embed: its name for the rows, its profile.
struct Space {
    const char* name;
    RgbPrimaries primaries;
    double gamma;  // 0: sRGB's curve

    std::vector<uint8_t> icc() const { return RgbProfile(primaries, gamma); }
};

const Space kDisplayP3{"DisplayP3", kDisplayP3Primaries, 0};
const Space kAdobeRgb{"AdobeRgb", kAdobeRgbPrimaries, 2.2};

Bitmap solid(uint32_t colour)
{
    return Bitmap{16, 16, std::vector<uint32_t>(256, colour)};
}

std::string run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return program.toStdString() + " failed: " + process.readAll().toStdString();
    return "";
}

struct EmbedRow {
    const char* name;
    PictureKind kind;
    // How the profile goes in: "exiftool" into the written file; or the encoder's own option,
    // given the PNG and the target.
    const char* how;
};

void PrintTo(const EmbedRow& row, std::ostream* out)
{
    *out << row.name;
}

class ColourFixture : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        platformtest::EnsureQtApplication();
    }

    // The solid picture in the row's format with the profile embedded.
    std::string writeWithProfile(const EmbedRow& row, const std::vector<uint8_t>& icc,
                                 const std::string& stem)
    {
        const std::string profile = path(stem + ".icc");
        WriteFileBytes(profile, icc);
        const std::string file = path(stem + "." + InfoOf(row.kind).extension);
        const QString target = QString::fromStdString(file),
                      iccPath = QString::fromStdString(profile);
        if (std::string(row.how) == "exiftool") {
            EXPECT_EQ(WritePicture(solid(kColour), row.kind, file), "");
            EXPECT_EQ(
                run("exiftool", {"-q", "-overwrite_original", "-ICC_Profile<=" + iccPath, target}),
                "");
            return file;
        }
        const std::string png = path(stem + ".png");
        EXPECT_EQ(WritePicture(solid(kColour), PictureKind::Png, png), "");
        const QString source = QString::fromStdString(png);
        if (std::string(row.how) == "avifenc") {
            EXPECT_EQ(run("avifenc", {"--lossless", "--icc", iccPath, source, target}), "");
        } else {
            // cjxl and heif-enc take the profile of their PNG input.
            EXPECT_EQ(
                run("exiftool", {"-q", "-overwrite_original", "-ICC_Profile<=" + iccPath, source}),
                "");
            if (std::string(row.how) == "cjxl")
                EXPECT_EQ(run("cjxl", {source, target, "-d", "0", "--quiet"}), "");
            else
                EXPECT_EQ(run("heif-enc", {"-q", "95", source, "-o", target}), "");
        }
        return file;
    }

    // The colour at the middle of the whole picture and of a thumbnail.
    std::pair<uint32_t, uint32_t> shown(const std::string& file)
    {
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 4, 4, kGrey);
        EXPECT_TRUE(whole && thumbnail) << file;
        if (!whole || !thumbnail)
            return {0, 0};
        return {whole->pixel(8, 8), thumbnail->pixel(2, 2)};
    }
};

class ColourTest : public ColourFixture,
                   public ::testing::WithParamInterface<std::tuple<EmbedRow, Space>> {};

TEST_P(ColourTest, AnEmbeddedProfileIsConvertedToSrgb)
{
    const auto& [row, primaries] = GetParam();
    const std::vector<uint8_t> icc = primaries.icc();
    const std::string plain = path(std::string("plain.") + InfoOf(row.kind).extension);
    ASSERT_EQ(WritePicture(solid(kColour), row.kind, plain), "");
    const auto [stored, storedSmall] = shown(plain);
    const uint32_t expected = ConvertedToSrgb(icc, stored);
    ASSERT_GT(PixelDifference(expected, stored), 8) << "the profile must matter for the test to";

    const auto [whole, small] = shown(writeWithProfile(row, icc, "profiled"));
    EXPECT_LE(PixelDifference(whole, expected), 2);
    EXPECT_LE(PixelDifference(small, expected), 2);

    // LittleCMS's own sRGB profile embedded: the colour is the unprofiled file's, exactly.
    const auto [same, sameSmall] = shown(writeWithProfile(row, SrgbProfile(), "srgb"));
    EXPECT_EQ(same, stored);
    EXPECT_EQ(sameSmall, storedSmall);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ColourTest,
    ::testing::Combine(::testing::Values(EmbedRow{"Jpeg", PictureKind::Jpeg, "exiftool"},
                                         EmbedRow{"Png", PictureKind::Png, "exiftool"},
                                         EmbedRow{"Webp", PictureKind::Webp, "exiftool"},
                                         EmbedRow{"Tiff", PictureKind::Tiff, "exiftool"},
                                         EmbedRow{"Avif", PictureKind::Avif, "avifenc"},
                                         EmbedRow{"Jxl", PictureKind::Jxl, "cjxl"},
                                         EmbedRow{"Heic", PictureKind::Heic, "heif-enc"}),
                       ::testing::Values(kDisplayP3, kAdobeRgb)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class ColourDescriptionTest : public ColourFixture {};

// AVIF's code points name the space: Display P3 with sRGB's curve, and BT.709 primaries with
// linear light, against the same spaces as profiles.
TEST_F(ColourDescriptionTest, AvifCodePointsAreConverted)
{
    const std::string png = path("s.png");
    ASSERT_EQ(WritePicture(solid(kColour), PictureKind::Png, png), "");
    const auto [stored, ignored] = shown(png);
    const std::pair<const char*, Space> rows[] = {{"12/13/1", kDisplayP3},
                                                  {"1/8/1", {"Linear", kBt709Primaries, 1.0}}};
    for (const auto& [cicp, space] : rows) {
        const std::string file = path("c.avif");
        ASSERT_EQ(run("avifenc",
                      {"--lossless", "--cicp", cicp, QString::fromStdString(png),
                       QString::fromStdString(file)}),
                  "");
        const uint32_t expected = ConvertedToSrgb(space.icc(), stored);
        const auto [whole, small] = shown(file);
        EXPECT_LE(PixelDifference(whole, expected), 2) << cicp;
        EXPECT_LE(PixelDifference(small, expected), 2) << cicp;
    }
}

// A PNG's gAMA chunk (of 1/1.8, not sRGB's) is converted; one of 1/2.2 is taken for sRGB.
TEST_F(ColourDescriptionTest, PngGammaIsConverted)
{
    const std::string png = path("s.png");
    ASSERT_EQ(WritePicture(solid(kColour), PictureKind::Png, png), "");
    const auto [stored, ignored] = shown(png);
    for (uint32_t gamma : {55556u, 45455u}) {
        std::vector<uint8_t> bytes = ReadFileBytes(png);
        std::vector<uint8_t> chunk = {0, 0, 0, 4, 'g', 'A', 'M', 'A'};
        for (int shift : {24, 16, 8, 0})
            chunk.push_back(uint8_t(gamma >> shift));
        const uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, 8));
        for (int shift : {24, 16, 8, 0})
            chunk.push_back(uint8_t(crc >> shift));
        bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());  // after IHDR
        WriteFileBytes(path("g.png"), bytes);
        const uint32_t expected = gamma == 45455
            ? stored
            : ConvertedToSrgb(RgbProfile(kBt709Primaries, 100000.0 / gamma), stored);
        const auto [whole, small] = shown(path("g.png"));
        EXPECT_LE(PixelDifference(whole, expected), gamma == 45455 ? 0 : 2) << gamma;
        EXPECT_LE(PixelDifference(small, expected), gamma == 45455 ? 0 : 2) << gamma;
    }
}

// A profile that is not one (its bytes spoilt past the header) is ignored: the colour is shown
// as stored, not refused.
TEST_F(ColourDescriptionTest, ADamagedProfileIsIgnored)
{
    std::vector<uint8_t> icc = kDisplayP3.icc();
    for (size_t i = 128; i < icc.size(); ++i)
        icc[i] = uint8_t(i * 37);
    const std::string plain = path("plain.jpg");
    ASSERT_EQ(WritePicture(solid(kColour), PictureKind::Jpeg, plain), "");
    const auto stored = shown(plain);
    EXPECT_EQ(shown(writeWithProfile({"Jpeg", PictureKind::Jpeg, "exiftool"}, icc, "bad")), stored);
}

}  // namespace
