// Colours as the picture means them: a solid colour written in each format with a Display P3
// or Adobe RGB profile embedded (by exiftool, avifenc, cjxl and heif-enc), and the same picture
// without one. The profiled file must show LittleCMS's own conversion of the unprofiled file's
// colour, within 2 levels, whole and in thumbnails; an embedded sRGB profile and no profile at
// all must leave the colour exactly as it is. PNG's gamma chunk, and a damaged profile, too.

#include "file_bytes.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tests/unit/qt_application.h"
#include "tools/picture_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <lcms2.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr uint32_t kColour = 0xFFC85028;  // 200, 80, 40

struct Primaries {
    const char* name;
    cmsCIExyYTRIPLE xy;
    double gamma;  // 0: sRGB's curve
};

constexpr Primaries kDisplayP3{
    "DisplayP3", {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, 0};
constexpr Primaries kAdobeRgb{
    "AdobeRgb", {{0.640, 0.330, 1}, {0.210, 0.710, 1}, {0.150, 0.060, 1}}, 2.2};

cmsHPROFILE makeProfile(const Primaries& p)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1};
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = p.gamma > 0 ? cmsBuildGamma(nullptr, p.gamma)
                                      : cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &p.xy, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

std::vector<uint8_t> iccOf(cmsHPROFILE profile)
{
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(profile, nullptr, &length);
    std::vector<uint8_t> bytes(length);
    cmsSaveProfileToMem(profile, bytes.data(), &length);
    cmsCloseProfile(profile);
    return bytes;
}

// LittleCMS's own conversion of one colour to sRGB, in floating point, rounded.
uint32_t convertedBy(const std::vector<uint8_t>& icc, uint32_t colour)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(source, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL,
                                         INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
    double in[3] = {((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                    (colour & 0xFF) / 255.0};
    double out[3] = {};
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    uint32_t result = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        result |= uint32_t(std::lround(std::clamp(out[c], 0.0, 1.0) * 255)) << (16 - 8 * c);
    return result;
}

int difference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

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
                   public ::testing::WithParamInterface<std::tuple<EmbedRow, Primaries>> {};

TEST_P(ColourTest, AnEmbeddedProfileIsConvertedToSrgb)
{
    const auto& [row, primaries] = GetParam();
    const std::vector<uint8_t> icc = iccOf(makeProfile(primaries));
    const std::string plain = path(std::string("plain.") + InfoOf(row.kind).extension);
    ASSERT_EQ(WritePicture(solid(kColour), row.kind, plain), "");
    const auto [stored, storedSmall] = shown(plain);
    const uint32_t expected = convertedBy(icc, stored);
    ASSERT_GT(difference(expected, stored), 8) << "the profile must matter for the test to";

    const auto [whole, small] = shown(writeWithProfile(row, icc, "profiled"));
    EXPECT_LE(difference(whole, expected), 2);
    EXPECT_LE(difference(small, expected), 2);

    // LittleCMS's own sRGB profile embedded: the colour is the unprofiled file's, exactly.
    const auto [same, sameSmall] =
        shown(writeWithProfile(row, iccOf(cmsCreate_sRGBProfile()), "srgb"));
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
    const cmsCIExyYTRIPLE bt709{{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};
    const std::pair<const char*, Primaries> rows[] = {{"12/13/1", kDisplayP3},
                                                      {"1/8/1", {"Linear", bt709, 1.0}}};
    for (const auto& [cicp, space] : rows) {
        const std::string file = path("c.avif");
        ASSERT_EQ(run("avifenc",
                      {"--lossless", "--cicp", cicp, QString::fromStdString(png),
                       QString::fromStdString(file)}),
                  "");
        const uint32_t expected = convertedBy(iccOf(makeProfile(space)), stored);
        const auto [whole, small] = shown(file);
        EXPECT_LE(difference(whole, expected), 2) << cicp;
        EXPECT_LE(difference(small, expected), 2) << cicp;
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
        const cmsCIExyYTRIPLE bt709{{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};
        const uint32_t expected = gamma == 45455
            ? stored
            : convertedBy(iccOf(makeProfile({"Gamma", bt709, 100000.0 / gamma})), stored);
        const auto [whole, small] = shown(path("g.png"));
        EXPECT_LE(difference(whole, expected), gamma == 45455 ? 0 : 2) << gamma;
        EXPECT_LE(difference(small, expected), gamma == 45455 ? 0 : 2) << gamma;
    }
}

// A profile that is not one (its bytes spoilt past the header) is ignored: the colour is shown
// as stored, not refused.
TEST_F(ColourDescriptionTest, ADamagedProfileIsIgnored)
{
    std::vector<uint8_t> icc = iccOf(makeProfile(kDisplayP3));
    for (size_t i = 128; i < icc.size(); ++i)
        icc[i] = uint8_t(i * 37);
    const std::string plain = path("plain.jpg");
    ASSERT_EQ(WritePicture(solid(kColour), PictureKind::Jpeg, plain), "");
    const auto stored = shown(plain);
    EXPECT_EQ(shown(writeWithProfile({"Jpeg", PictureKind::Jpeg, "exiftool"}, icc, "bad")), stored);
}

}  // namespace
