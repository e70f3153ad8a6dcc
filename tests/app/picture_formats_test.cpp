// The gallery over pictures of every format the program reads, made at test time in a
// directory of their own: each thumbnail in its picture's colour, every one applied as the
// wallpaper, the bitmaps alone with FileType 0, and pictures whose contents are another format
// than their names say.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/picture_prefetch.h"
#include "platform/opened_library.h"
#include "tools/picture_files.h"
#include "slideshow/form5.h"
#include "ui/form1.h"

#include <QApplication>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

Bitmap solid(uint32_t rgb)
{
    return Bitmap{40, 30, std::vector<uint32_t>(40 * 30, 0xFF000000u | rgb)};
}

int difference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

struct Written {
    std::string name;
    uint32_t colour;  // 0xRRGGBB
    bool lossless;
};

class PictureFormatsGalleryTest : public ProgramFixture {
protected:
    // One picture of each kind, in colours told apart, named by kind ("K03_JPEG.JPG"), sorted
    // in the order of PictureKinds(); a text file and a directory with picture names beside
    // them.
    std::vector<Written> writeEveryKind()
    {
        std::vector<Written> written;
        int n = 0;
        for (const PictureKindInfo& kind : PictureKinds()) {
            ++n;
            char name[64];
            std::snprintf(name, sizeof name, "K%02d_%s.%s", n, kind.name, kind.extension);
            const uint32_t colour = ColourOfPicture(n);
            EXPECT_EQ(WritePicture(solid(colour), kind.kind, (pictureDirectory() / name).string()),
                      "");
            written.push_back({name, colour, kind.lossless});
        }
        std::ofstream(pictureDirectory() / "NOTES.TXT") << "not a picture\n";
        fs::create_directory(pictureDirectory() / "FOLDER.PNG");
        return written;
    }

    void openGallery(int fileType)
    {
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 4\nFileType= " + std::to_string(fileType) + "\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
    }
};

}  // namespace

TEST_F(PictureFormatsGalleryTest, EveryFormatShowsItsThumbnailInItsColour)
{
    const std::vector<Written> written = writeEveryKind();
    openGallery(FileTypeAllPictures);
    ASSERT_EQ(FileCount, int(written.size()));
    for (size_t k = 0; k < written.size(); ++k) {
        EXPECT_EQ(FileList[k + 1], written[k].name);
        EXPECT_EQ(form1->Opt[int(k)].caption(), written[k].name);
        const uint32_t shown = form1->Img[int(k)].renderedPixel(50, 32) & 0xFFFFFF;
        EXPECT_LE(difference(shown, written[k].colour), written[k].lossless ? 0 : 6)
            << written[k].name << std::hex << " shows " << shown << " for " << written[k].colour;
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// A click on each thumbnail applies that picture, decoded whole in its colour.
TEST_F(PictureFormatsGalleryTest, EveryFormatBecomesTheWallpaper)
{
    const std::vector<Written> written = writeEveryKind();
    openGallery(FileTypeAllPictures);
    ASSERT_EQ(FileCount, int(written.size()));
    for (size_t k = 0; k < written.size(); ++k) {
        ClearRecordedWallpapersForTesting();
        form1->Opt[int(k)].setValue(true);
        ASSERT_EQ(RecordedWallpapers().size(), 1u) << written[k].name;
        const RecordedWallpaper& applied = RecordedWallpapers().back();
        EXPECT_EQ(applied.width, 40) << written[k].name;
        EXPECT_EQ(applied.height, 30) << written[k].name;
        EXPECT_LE(difference(applied.centrePixel, written[k].colour), written[k].lossless ? 0 : 6)
            << written[k].name;
        EXPECT_NE(WallpaperApplied, 0) << written[k].name;
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// FileType 0 lists the bitmaps as ever; a PNG named .bmp is among them and loads as a PNG.
TEST_F(PictureFormatsGalleryTest, FileTypeZeroListsOnlyTheBitmaps)
{
    writeEveryKind();
    WritePicture(solid(0x123456), PictureKind::Png,
                 (pictureDirectory() / "PNGINSIDE.BMP").string());
    openGallery(FileTypeBitmaps);
    ASSERT_EQ(FileCount, 2);
    EXPECT_EQ(FileList[1], "K01_Bmp.bmp");
    EXPECT_EQ(FileList[2], "PNGINSIDE.BMP");
    EXPECT_EQ(form1->Img[1].renderedPixel(50, 32) & 0xFFFFFF, 0x123456u);
}

// A file whose contents no decoder reads leaves its slot empty, with the bitmap's message when
// chosen, as a damaged bitmap does.
TEST_F(PictureFormatsGalleryTest, AFileOfNoFormatLeavesItsSlotWithoutPicture)
{
    std::ofstream(pictureDirectory() / "A.JPG") << "not a JPEG at all";
    WritePicture(solid(0x00FF00), PictureKind::Webp, (pictureDirectory() / "B.WEBP").string());
    openGallery(FileTypeAllPictures);
    ASSERT_EQ(FileCount, 2);
    EXPECT_EQ(form1->Img[0].renderedPixel(50, 32), 0u);
    EXPECT_EQ(form1->Img[1].renderedPixel(50, 32) & 0xFFFFFF, 0x00FF00u);
    form1->Opt[0].setValue(true);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes().front().prompt, "壁紙を表示することが出来ません");
    EXPECT_EQ(WallpaperApplied, 0);
}

// The JPEG XL and AVIF libraries are opened at the first such file. One that cannot be opened
// makes its files what a file of no format is: the slot without a picture, the bitmap's message
// when chosen; the other formats, the other library's among them, show as ever.
struct MissingLibraryRow {
    const char* name;
    OpenedLibraryId library;
    PictureKind kind;
    PictureKind other;
};

void PrintTo(const MissingLibraryRow& row, std::ostream* out)
{
    *out << row.name;
}

class MissingLibraryTest : public PictureFormatsGalleryTest,
                           public ::testing::WithParamInterface<MissingLibraryRow> {
protected:
    void TearDown() override
    {
        SetOpenedLibraryNameForTesting(OpenedLibraryId::Jxl, "");
        SetOpenedLibraryNameForTesting(OpenedLibraryId::Avif, "");
        SetOpenedLibraryNameForTesting(OpenedLibraryId::Heif, "");
        PictureFormatsGalleryTest::TearDown();
    }
};

TEST_P(MissingLibraryTest, ItsFilesAreFilesOfNoFormat)
{
    const MissingLibraryRow& row = GetParam();
    const auto named = [&](const char* stem, PictureKind kind) {
        return (pictureDirectory() / (std::string(stem) + "." + InfoOf(kind).extension)).string();
    };
    ASSERT_EQ(WritePicture(solid(0x00FF00), row.kind, named("A", row.kind)), "");
    ASSERT_EQ(WritePicture(solid(0x0000FF), row.other, named("B", row.other)), "");
    ASSERT_EQ(WritePicture(solid(0xFF0000), PictureKind::Png, named("C", PictureKind::Png)), "");
    SetOpenedLibraryNameForTesting(row.library, "libmuralo-no-such-library.so.0");
    openGallery(FileTypeAllPictures);
    ASSERT_EQ(FileCount, 3);
    EXPECT_EQ(form1->Opt[0].caption(), FileList[1]);
    EXPECT_EQ(form1->Lbl[0].caption(), " 1/ 3");
    EXPECT_EQ(form1->Img[0].renderedPixel(50, 32), 0u);
    EXPECT_EQ(form1->Img[1].renderedPixel(50, 32) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(form1->Img[2].renderedPixel(50, 32) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    form1->Opt[0].setValue(true);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes().front().prompt, "壁紙を表示することが出来ません");
    EXPECT_EQ(WallpaperApplied, 0);
    EXPECT_TRUE(RecordedWallpapers().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MissingLibraryTest,
                         ::testing::Values(MissingLibraryRow{"Jxl", OpenedLibraryId::Jxl,
                                                             PictureKind::Jxl, PictureKind::Avif},
                                           MissingLibraryRow{"Avif", OpenedLibraryId::Avif,
                                                             PictureKind::Avif, PictureKind::Jxl},
                                           MissingLibraryRow{"Heic", OpenedLibraryId::Heif,
                                                             PictureKind::Heic, PictureKind::Avif}),
                         [](const ::testing::TestParamInfo<MissingLibraryRow>& info) {
                             return std::string(info.param.name);
                         });

// A page of JPEG XL and AVIF files whose libraries are not open yet: the page's workers reach
// the first files at once, and each library is opened once for all of them (under
// ThreadSanitizer too).
TEST_F(PictureFormatsGalleryTest, APageOfWorkersOpensTheLibrariesTogether)
{
    for (int n = 1; n <= 24; ++n) {
        const PictureKind kind = n % 2 ? PictureKind::Jxl : PictureKind::Avif;
        char name[32];
        std::snprintf(name, sizeof name, "P%02d.%s", n, InfoOf(kind).extension);
        ASSERT_EQ(
            WritePicture(solid(ColourOfPicture(n)), kind, (pictureDirectory() / name).string()),
            "");
    }
    // Forgets what was opened before, so that the first page opens both again.
    SetOpenedLibraryNameForTesting(OpenedLibraryId::Jxl, "");
    SetOpenedLibraryNameForTesting(OpenedLibraryId::Avif, "");
    openGallery(FileTypeAllPictures);
    ASSERT_EQ(FileCount, 24);
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(form1->Img[k].renderedPixel(50, 32) & 0xFFFFFF, ColourOfPicture(k + 1))
            << FileList[k + 1];
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Transparent parts stand on the panel colour in thumbnails and on the desktop colour on the
// desktop.
TEST_F(PictureFormatsGalleryTest, TransparencyShowsThePanelAndTheDesktopColour)
{
    Bitmap clear{40, 30, std::vector<uint32_t>(40 * 30, 0x00FF0000u)};
    WritePicture(clear, PictureKind::Png, (pictureDirectory() / "CLEAR.PNG").string());
    openGallery(FileTypeAllPictures);
    std::ofstream(windowsDirectory() / "WIN.INI") << "[colors]\nBackground=0 128 255\n";
    EXPECT_EQ(form1->Img[0].renderedPixel(50, 32) & 0xFFFFFF, 0xC0C0C0u);
    form1->Opt[0].setValue(true);
    ASSERT_EQ(RecordedWallpapers().size(), 1u);
    EXPECT_EQ(RecordedWallpapers().back().centrePixel, 0xFF0080FFu);
}

// The slide show shows each format at its natural size, transparent parts on its black.
TEST_F(PictureFormatsGalleryTest, TheSlideShowShowsEveryFormatAtItsOwnSize)
{
    Bitmap halfRed{40, 30, std::vector<uint32_t>(40 * 30, 0x80FF0000u)};
    WritePicture(halfRed, PictureKind::Png, (pictureDirectory() / "A.PNG").string());
    WritePicture(solid(0x2080C0), PictureKind::Svg, (pictureDirectory() / "B.SVG").string());
    WritePicture(solid(0xE0A020), PictureKind::Jxl, (pictureDirectory() / "C.JXL").string());
    openGallery(FileTypeAllPictures);
    ASSERT_EQ(FileCount, 3);
    SlideShowTime = 60;
    Form5 show;
    show.show();
    const uint32_t expected[] = {0x800000, 0x2080C0, 0xE0A020};
    for (int n = 0; n < 3; ++n) {
        FinishPicturePrefetchesForTesting();
        show.Timer1_Timer();
        EXPECT_EQ(show.Picture1.picture().width(), 40) << FileList[n + 1];
        EXPECT_EQ(show.Picture1.picture().height(), 30) << FileList[n + 1];
        EXPECT_LE(difference(show.Picture1.renderedPixel(20, 15) & 0xFFFFFF, expected[n]), 1)
            << FileList[n + 1];
    }
    show.Timer1.setEnabled(false);
    show.close();
}
