// SVG beyond SVG Tiny, as GNOME's own wallpapers use it: blend modes, filters, gradients and CSS
// drawn as rsvg-convert draws them, at the natural size and stretched into a thumbnail.

#include "file_bytes.h"
#include "pixel_difference.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstdlib>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;

// An opaque document (its own background), so that rsvg-convert's PNG has nothing to stand on.
constexpr const char* kDocument = R"(<svg xmlns='http://www.w3.org/2000/svg' width='80' height='60'>
  <style>.sun { fill: #ffcc00 } .sea { fill: url(#sea) }</style>
  <defs>
    <linearGradient id='sea' x1='0' y1='0' x2='0' y2='1'>
      <stop offset='0' stop-color='#0050a0'/><stop offset='1' stop-color='#00e0c0'/>
    </linearGradient>
    <filter id='soft'><feGaussianBlur stdDeviation='3'/></filter>
  </defs>
  <rect width='80' height='60' fill='#402060'/>
  <rect class='sea' y='30' width='80' height='30'/>
  <circle class='sun' cx='30' cy='28' r='14' filter='url(#soft)'/>
  <circle cx='50' cy='30' r='16' fill='#ff3080' style='mix-blend-mode: multiply'/>
  <circle cx='60' cy='20' r='10' fill='#30ff80' style='mix-blend-mode: screen'/>
</svg>)";

class SvgRenderTest : public platformtest::PlatformFixture {
protected:
    // rsvg-convert's own drawing at width x height, read back.
    Bitmap drawnByRsvgConvert(int width, int height)
    {
        QProcess convert;
        convert.start("rsvg-convert",
                      {"-w", QString::number(width), "-h", QString::number(height),
                       QString::fromStdString(path("d.svg")), "-o",
                       QString::fromStdString(path("d.png"))});
        EXPECT_TRUE(convert.waitForFinished(60000));
        EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        const std::optional<Bitmap> png = LoadImageFile(path("d.png"), kGrey);
        EXPECT_TRUE(png);
        return png.value_or(Bitmap{});
    }
};

TEST_F(SvgRenderTest, BlendModesAndFiltersAsRsvgConvertDrawsThem)
{
    const std::string text = kDocument;
    WriteFileBytes(path("d.svg"), std::vector<uint8_t>(text.begin(), text.end()));
    const std::optional<Bitmap> whole = LoadImageFile(path("d.svg"), kGrey);
    ASSERT_TRUE(whole);
    EXPECT_LE(LargestDifference(*whole, drawnByRsvgConvert(80, 60)), 2);
    // The multiplied and screened circles are neither of their colours alone.
    EXPECT_NE(whole->pixel(50, 30) & 0xFFFFFF, 0xFF3080u);
    EXPECT_NE(whole->pixel(62, 18) & 0xFFFFFF, 0x30FF80u);
    for (auto [w, h] : {std::pair{101, 65}, {40, 90}}) {
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(path("d.svg"), w, h, kGrey);
        ASSERT_TRUE(thumbnail);
        EXPECT_LE(LargestDifference(*thumbnail, drawnByRsvgConvert(w, h)), 2) << w << " x " << h;
    }
}

}  // namespace
