// The image control over pictures loaded from files. Stretched, it shows the file read
// straight into its own size, which must be the whole picture decoded and then averaged,
// within 1 in every channel; at natural size, the decoded picture. A file that can no longer
// be read when the control shows it leaves the control without a picture, as a failed load
// does.

#include "tests/app/program_fixture.h"

#include "platform/image/bitmap.h"
#include "platform/forms/form.h"
#include "platform/forms/image.h"
#include "platform/forms/picture.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kControlWidth = 101;  // 1515 x 975 twips at 15 twips a pixel
constexpr int kControlHeight = 65;

struct PictureRow {
    const char* name;
    int width;
    int height;
    QImage::Format format;  // Qt writes RGB32 as a 24-bit bitmap and Indexed8 as an 8-bit one
};

std::ostream& operator<<(std::ostream& out, const PictureRow& row)
{
    return out << row.name;
}

const PictureRow kPictures[] = {
    {"OnePixel", 1, 1, QImage::Format_RGB32},
    {"SmallerThanTheControl", 40, 30, QImage::Format_RGB32},
    {"AsLargeAsTheControl", 101, 65, QImage::Format_RGB32},
    {"LargerThanTheControl", 640, 480, QImage::Format_RGB32},
    {"NarrowAndTallPalette", 50, 300, QImage::Format_Indexed8},
    {"WideAndLowPalette", 300, 50, QImage::Format_Indexed8},
};

// A picture whose every pixel differs from its neighbours in every channel.
QImage variedPicture(const PictureRow& row)
{
    QImage image(row.width, row.height, QImage::Format_RGB32);
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x)
            image.setPixel(
                x, y,
                qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * 91 ^ y * 23) & 255));
    if (row.format == QImage::Format_Indexed8)
        return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return image;
}

// The first pixel of the control that is more than 1 off in a channel, or "".
std::string firstDifference(const Image& image, const Bitmap& expected)
{
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const uint32_t shown = image.renderedPixel(x, y), wanted = expected.pixel(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((shown >> shift) & 0xFF) - int((wanted >> shift) & 0xFF)) > 1)
                    return std::string("(")
                        .append(std::to_string(x))
                        .append(", ")
                        .append(std::to_string(y))
                        .append(")");
        }
    return "";
}

class ImageTest : public ProgramFixture {
protected:
    // Writes the picture as a bitmap and gives its Linux path.
    std::string writePicture(const PictureRow& row) const
    {
        const std::string file = (pictureDirectory() / (std::string(row.name) + ".BMP")).string();
        EXPECT_TRUE(variedPicture(row).save(QString::fromStdString(file), "BMP"));
        return file;
    }
    std::string dos(const std::string& file) const { return dosPath(file); }
};

class ImageOverFileTest : public ImageTest, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(ImageOverFileTest, StretchedShowsTheWholePictureAveragedAtEverySize)
{
    const std::string file = writePicture(GetParam());
    const std::optional<Bitmap> whole = LoadBmpFile(file);
    ASSERT_TRUE(whole.has_value());
    Form form;
    Image image(form);
    image.move(240, 420, 1515, 975);
    image.setStretch(true);
    image.setPicture(LoadPicture(dos(file)));
    ASSERT_FALSE(image.picture().isEmpty());
    EXPECT_EQ(firstDifference(image, StretchAverage(*whole, kControlWidth, kControlHeight)), "");
    EXPECT_EQ(image.renderedPixel(kControlWidth, 0), 0u) << "nothing beyond the control";

    image.move(240, 420, 3000, 1500);
    EXPECT_EQ(firstDifference(image, StretchAverage(*whole, 200, 100)), "")
        << "a new size reads the file again into it";
}

TEST_P(ImageOverFileTest, AtNaturalSizeShowsTheDecodedPicture)
{
    const std::string file = writePicture(GetParam());
    const std::optional<Bitmap> whole = LoadBmpFile(file);
    ASSERT_TRUE(whole.has_value());
    Form form;
    Image image(form);
    image.move(0, 0, 1515, 975);
    image.setPicture(LoadPicture(dos(file)));
    for (int y = 0; y < std::min(whole->height, kControlHeight); ++y)
        for (int x = 0; x < std::min(whole->width, kControlWidth); ++x)
            ASSERT_EQ(image.renderedPixel(x, y), whole->pixel(x, y)) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Pictures, ImageOverFileTest, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, AFileGoneBeforeItIsShownLeavesTheControlWithoutAPicture)
{
    for (const bool stretch : {true, false}) {
        SCOPED_TRACE(stretch ? "stretched" : "natural size");
        const std::string file = writePicture(kPictures[3]);
        const Picture picture = LoadPicture(dos(file));
        ASSERT_FALSE(picture.isEmpty());
        fs::remove(file);
        Form form;
        Image image(form);
        image.move(240, 420, 1515, 975);
        image.setStretch(stretch);
        image.setPicture(picture);
        EXPECT_TRUE(image.picture().isEmpty());
        EXPECT_EQ(image.renderedPixel(50, 32), 0u);
    }
}

TEST_F(ImageTest, AControlWithoutSizeKeepsThePictureUntilItHasOne)
{
    const std::string file = writePicture(kPictures[3]);
    Form form;
    Image image(form);
    image.setStretch(true);
    image.setPicture(LoadPicture(dos(file)));
    EXPECT_FALSE(image.picture().isEmpty());
    EXPECT_EQ(image.renderedPixel(0, 0), 0u);

    image.move(240, 420, 1515, 975);
    const std::optional<Bitmap> whole = LoadBmpFile(file);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(firstDifference(image, StretchAverage(*whole, kControlWidth, kControlHeight)), "");
}

}  // namespace
