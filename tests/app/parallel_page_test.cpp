// The page's thumbnails computed by worker threads must be what the page shows when they are
// computed one after another on the window system's thread: the same pictures, the same
// pixels, the same slots left without a picture, for every kind of bitmap and for damaged
// files among good ones, on any number of workers and page after page.

#include "tests/app/program_fixture.h"
#include "tests/unit/bmp_fixtures.h"

#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/page.h"
#include "platform/forms/page_thumbnails.h"
#include "platform/image/bmp_format.h"
#include "platform/runtime.h"
#include "tools/picture_files.h"
#include "ui/form1.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace bmpfix;

// What one slot shows: its caption, its number, whether it holds a picture, and every pixel.
struct SlotView {
    std::string caption;
    std::string number;
    bool picture = false;
    std::vector<uint32_t> pixels;

    bool operator==(const SlotView&) const = default;
};

std::vector<SlotView> pageShown()
{
    std::vector<SlotView> page;
    for (int k = 0; k < 24; ++k) {
        SlotView slot{form1->Opt[k].caption(),
                      form1->Lbl[k].caption(),
                      !form1->Img[k].picture().isEmpty(),
                      {}};
        const int w = form1->Img[k].stretchedWidth(), h = form1->Img[k].stretchedHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                slot.pixels.push_back(form1->Img[k].renderedPixel(x, y));
        page.push_back(std::move(slot));
    }
    return page;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sizes smaller, equal to and larger than a 101 x 65 slot, odd and even.
constexpr int kSizes[][2] = {{1, 1}, {7, 5}, {101, 65}, {150, 97}, {233, 61}, {64, 300}};

// A page's files: pictures of one variant in several sizes, named in the order they show.
std::vector<Bitmap> writeVariantPage(const fs::path& dir, const BmpVariant& variant, int count)
{
    std::vector<Bitmap> expected;
    for (int i = 0; i < count; ++i) {
        const auto& size = kSizes[size_t(i) % std::size(kSizes)];
        const BmpFixture fixture = MakeBmp(variant, size[0] + i, size[1] + i / 2);
        char name[32];
        std::snprintf(name, sizeof name, "P%03d.BMP", i + 1);
        writeFile(dir / name, fixture.bytes);
        expected.push_back(fixture.expected);
    }
    return expected;
}

class ParallelPageTest : public ProgramFixture {
protected:
    void TearDown() override
    {
        SetPageWorkers(-1);
        SetReadWindowBytes(kMaxReadWindowBytes);
        ProgramFixture::TearDown();
    }

    void openOn24(int fileType = FileTypeBitmaps)
    {
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 4\nFileType= " + std::to_string(fileType) + "\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
        ASSERT_EQ(form1->Img[0].stretchedWidth(), 101);
    }

    // The page at the scroll bar's position, computed with this many workers.
    std::vector<SlotView> pageWith(int workers)
    {
        SetPageWorkers(workers);
        ShowPage();
        return pageShown();
    }

    // Every worker count gives the page computed on this thread alone, on every page.
    void expectSameOnEveryPage(const std::vector<int>& pageTops)
    {
        for (int top : pageTops) {
            form1->HScroll1.setValue(top);
            const std::vector<SlotView> serial = pageWith(0);
            for (int workers : {1, 3, DefaultPageWorkers(), 24}) {
                const std::vector<SlotView> parallel = pageWith(workers);
                ASSERT_EQ(parallel.size(), serial.size());
                for (size_t k = 0; k < serial.size(); ++k)
                    EXPECT_TRUE(parallel[k] == serial[k])
                        << "slot " << k << " of the page at " << top << ", " << workers
                        << " workers: " << parallel[k].caption;
            }
        }
    }
};

class ParallelVariantTest : public ParallelPageTest,
                            public ::testing::WithParamInterface<BmpVariant> {};

TEST_P(ParallelVariantTest, ShowsThePixelsTheSerialPageShows)
{
    const std::vector<Bitmap> expected = writeVariantPage(pictureDirectory(), GetParam(), 30);
    openOn24();
    ASSERT_EQ(FileCount, 30);
    expectSameOnEveryPage({1, 7, 1});

    // And both are the whole picture decoded and averaged into the slot.
    form1->HScroll1.setValue(1);
    const std::vector<SlotView> page = pageWith(DefaultPageWorkers());
    for (int k = 0; k < 24; ++k) {
        const Bitmap thumbnail = StretchAverage(expected[size_t(k)], 101, 65);
        ASSERT_TRUE(page[size_t(k)].picture) << "slot " << k;
        EXPECT_TRUE(page[size_t(k)].pixels == thumbnail.pixels) << "slot " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ParallelVariantTest, ::testing::ValuesIn(AllVariants()),
                         [](const auto& info) { return info.param.name; });

// Damaged files among good ones: the slots of the damaged ones keep their names and numbers
// and show no picture, the others their pictures, whichever worker reaches them first.
struct DamagedRow {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    bool shown;  // run-length data is drawn as far as it goes
};

std::vector<uint8_t> goodBytes()
{
    return MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 90, 70).bytes;
}

const DamagedRow kDamagedRows[] = {
    {"ZeroBytes", [] { return std::vector<uint8_t>{}; }, false},
    {"CutInTheHeader",
     [] {
         auto b = goodBytes();
         b.resize(30);
         return b;
     },
     false},
    {"CutInThePixels",
     [] {
         auto b = goodBytes();
         b.resize(b.size() / 2);
         return b;
     },
     false},
    {"NotABitmap", [] { return std::vector<uint8_t>(200, 'x'); }, false},
    {"RunLengthClaimingMillionsOfRows",
     [] {
         BmpFields raw;
         raw.width = 1;
         raw.height = 67108864;
         raw.bitCount = 8;
         raw.compression = kBmpRle8;
         raw.palette = {0x102030, 0x405060};
         raw.pixels = {0, 1};
         return WriteBmp(raw);
     },
     true},
    {"RunLengthCutShort",
     [] {
         auto b = MakeBmp({"", BmpHeader::Info, Encoding::Rle8}, 120, 80).bytes;
         b.resize(b.size() * 2 / 3);
         return b;
     },
     true},
};

TEST_F(ParallelPageTest, DamagedFilesAmongGoodOnesShowAsOnTheSerialPage)
{
    int n = 0;
    for (int round = 0; round < 5; ++round) {
        for (const DamagedRow& row : kDamagedRows) {
            char name[32];
            std::snprintf(name, sizeof name, "P%03d.BMP", ++n);
            writeFile(pictureDirectory() / name, (n % 2 == 0) ? row.bytes() : goodBytes());
        }
    }
    openOn24();
    ASSERT_EQ(FileCount, n);
    expectSameOnEveryPage({1, 2, 7});

    form1->HScroll1.setValue(1);
    const std::vector<SlotView> page = pageWith(DefaultPageWorkers());
    for (int k = 0; k < 24; ++k) {
        const DamagedRow& row = kDamagedRows[size_t(k) % std::size(kDamagedRows)];
        const bool shown = (k + 1) % 2 == 1 || row.shown;
        EXPECT_EQ(page[size_t(k)].picture, shown) << "slot " << k << " " << row.name;
        EXPECT_EQ(page[size_t(k)].caption, FileList[k + 1]);
    }
}

// Every format the program reads, two pictures each and some with transparent parts, on one
// page: the workers give what the serial page gives.
TEST_F(ParallelPageTest, PicturesOfEveryFormatShowAsOnTheSerialPage)
{
    int n = 0;
    for (const PictureKindInfo& kind : PictureKinds()) {
        for (int copy = 0; copy < 2; ++copy) {
            Bitmap picture{90 + 13 * copy, 60 + 7 * copy, {}};
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(
                        (x < 30 && y < 20 && copy == 1 ? 0x00000000u : 0xFF000000u) |
                        uint32_t(x * 255 / picture.width) << 16 |
                        uint32_t(y * 255 / picture.height) << 8 | uint32_t(n * 20));
            char name[32];
            std::snprintf(name, sizeof name, "P%03d.%s", ++n, kind.extension);
            const std::string error =
                WritePicture(picture, kind.kind, (pictureDirectory() / name).string());
            if (!error.empty())
                GTEST_SKIP() << kind.name << ": " << error;
        }
    }
    openOn24(FileTypeAllPictures);
    ASSERT_EQ(FileCount, n);
    expectSameOnEveryPage({1, n - 23 > 1 ? n - 23 : 1});
    const std::vector<SlotView> page = pageWith(DefaultPageWorkers());
    for (int k = 0; k < std::min(n, 24); ++k)
        EXPECT_TRUE(page[size_t(k)].picture) << FileList[k + 1];
}

// A file that changes between its check and its thumbnail (cut short on the disk) leaves its
// slot without a picture on either way of computing the page.
TEST_F(ParallelPageTest, AFileCutAfterTheListingLeavesItsSlotEmptyEitherWay)
{
    writeVariantPage(pictureDirectory(), {"", BmpHeader::Info, Encoding::Rgb24}, 24);
    openOn24();
    fs::resize_file(pictureDirectory() / "P005.BMP", 40);
    const std::vector<SlotView> serial = pageWith(0);
    const std::vector<SlotView> parallel = pageWith(DefaultPageWorkers());
    EXPECT_FALSE(serial[4].picture);
    EXPECT_TRUE(serial == parallel);
}

// Turning the chosen file's button on applies the wallpaper from inside the page; what the
// window holds at that moment is what the serial page holds: the slots before it filled,
// itself with its picture, the slots after it still empty.
TEST_F(ParallelPageTest, TheChosenSlotIsTurnedOnWithThePageFilledUpToIt)
{
    writeVariantPage(pictureDirectory(), {"", BmpHeader::Info, Encoding::Rgb24}, 30);
    openOn24();
    constexpr int kChosen = 10;
    const std::function<void()> apply = form1->Opt[kChosen].Click;
    std::vector<SlotView> atClick;
    form1->Opt[kChosen].Click = [&] { atClick = pageShown(); };
    form1->HScroll1.setValue(3);
    const int16_t selected = SelectedNo;
    SelectedNo = int16_t(3 + kChosen);

    atClick.clear();
    pageWith(0);
    const std::vector<SlotView> serial = atClick;
    ASSERT_EQ(serial.size(), 24u) << "the chosen button raised its Click";
    for (int k = 0; k < 24; ++k) {
        EXPECT_EQ(serial[size_t(k)].picture, k <= kChosen) << "slot " << k;
        EXPECT_EQ(serial[size_t(k)].caption.empty(), k > kChosen) << "slot " << k;
    }
    for (int workers : {1, 3, DefaultPageWorkers(), 24}) {
        atClick.clear();
        pageWith(workers);
        ASSERT_EQ(atClick.size(), 24u) << workers << " workers";
        for (size_t k = 0; k < 24; ++k)
            EXPECT_TRUE(atClick[k] == serial[k]) << "slot " << k << ", " << workers << " workers";
    }
    form1->Opt[kChosen].Click = apply;
    SelectedNo = selected;
}

struct WindowsRow {
    const char* name;
    std::vector<std::pair<const char*, uintmax_t>> files;  // a size of 0 makes a directory
    std::vector<const char*> page;                         // names, some missing
    size_t count;
    size_t bytes;
};

// The read windows a first page is prepared with: one for each bitmap on it, as far as the
// largest of them and never past a window (of the size for the page's workers); other
// pictures, directories and names that are not there fill none.
TEST_F(ParallelPageTest, TheFirstPagesWindowsAreTheBitmapsOnItAsFarAsTheLargest)
{
    SetPageWorkers(24);
    PreparePageWorkers({});
    const WindowsRow rows[] = {
        {"other pictures only", {{"a.jpg", 5000000}, {"b.png", 3000000}}, {"a.jpg", "b.png"}, 0, 0},
        {"small bitmaps", {{"a.bmp", 58}, {"b.BMP", 9000}}, {"a.bmp", "b.BMP"}, 2, 9000},
        {"large bitmaps beside a small one",
         {{"a.bmp", 6220854}, {"b.bmp", 70}, {"c.jpg", 9000000}},
         {"a.bmp", "b.bmp", "c.jpg"},
         2,
         PageWindowBytesFor(24)},
        {"a directory and a name gone",
         {{"d.bmp", 0}, {"e.bmp", 4000}},
         {"d.bmp", "gone.bmp", "e.bmp"},
         1,
         4000},
        {"no files", {}, {}, 0, 0},
    };
    for (const WindowsRow& row : rows) {
        fs::remove_all(pictureDirectory());
        fs::create_directories(pictureDirectory());
        for (const auto& [name, size] : row.files) {
            if (size == 0) {
                fs::create_directory(pictureDirectory() / name);
            } else {
                std::ofstream(pictureDirectory() / name) << "";
                fs::resize_file(pictureDirectory() / name, size);
            }
        }
        std::vector<std::string> paths;
        for (const char* name : row.page)
            paths.push_back(dosPath(pictureDirectory() / name));
        const PageWindows windows = PageWindowsFor(paths);
        EXPECT_EQ(windows.count, row.count) << row.name;
        EXPECT_EQ(windows.bytes, row.bytes) << row.name;
    }
}

// However many the cores, a page's read windows together stay within kPageWindowsBytes: 1 MiB
// each up to 12 workers, less beyond. A page of files larger than any window, read so, shows
// the pixels of the page read on this thread alone through a 1 MiB window.
TEST_F(ParallelPageTest, ThePagesReadWindowsShareABoundedSizeBeyondTwelveWorkers)
{
    const std::pair<int, size_t> sizes[] = {
        {0, kMaxReadWindowBytes},  {1, kMaxReadWindowBytes}, {2, kMaxReadWindowBytes},
        {12, kMaxReadWindowBytes}, {13, 896 * 1024},         {15, 768 * 1024},
        {16, 768 * 1024},          {24, 512 * 1024},
    };
    for (const auto& [workers, bytes] : sizes) {
        EXPECT_EQ(PageWindowBytesFor(workers), bytes) << workers << " workers";
        EXPECT_LE(size_t(std::max(workers, 1)) * bytes, kPageWindowsBytes) << workers;
    }

    const BmpVariant variant{"", BmpHeader::Info, Encoding::Rgb24};
    for (int i = 0; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "P%03d.BMP", i + 1);
        writeFile(pictureDirectory() / name, MakeBmp(variant, 700 + i, 520 + i).bytes);
    }
    openOn24();
    const std::vector<SlotView> serial = pageWith(0);
    ASSERT_EQ(ReadWindowBytes(), kMaxReadWindowBytes);
    for (const int workers : {15, 24}) {
        const std::vector<SlotView> parallel = pageWith(workers);
        EXPECT_EQ(ReadWindowBytes(), PageWindowBytesFor(workers));
        ASSERT_EQ(parallel.size(), serial.size());
        for (size_t k = 0; k < serial.size(); ++k) {
            ASSERT_TRUE(serial[k].picture) << "slot " << k;
            EXPECT_TRUE(parallel[k] == serial[k]) << "slot " << k << ", " << workers << " workers";
        }
    }
}

struct AheadRow {
    const char* name;
    int fileType;
    int bitmaps;  // P001.BMP on
    size_t shown;
};

// Read ahead at the start, the first page's files are the list's first ones as BuildFileList
// then makes it, filtered by the formats chosen, and BuildFileList still takes that reading.
TEST_F(ParallelPageTest, TheFirstPageReadAheadIsTheListsFirstPage)
{
    const AheadRow rows[] = {
        {"bitmaps among other files", FileTypeBitmaps, 30, 24},
        {"every format chosen", FileTypeAllPictures, 30, 24},
        {"fewer files than slots", FileTypeAllPictures, 5, 7},
    };
    writeVariantPage(pictureDirectory(), {"", BmpHeader::Info, Encoding::Rgb24}, 1);
    openOn24();
    for (const AheadRow& row : rows) {
        fs::remove_all(pictureDirectory());
        fs::create_directories(pictureDirectory());
        writeVariantPage(pictureDirectory(), {"", BmpHeader::Info, Encoding::Rgb24}, row.bitmaps);
        for (const char* other : {"A1.txt", "A2.png", "p003.jpg", "Z.BMP.txt"})
            std::ofstream(pictureDirectory() / other) << "";
        fs::last_write_time(pictureDirectory(),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        FileType = int16_t(row.fileType);
        DataPath = dosPath(pictureDirectory());
        PrefetchFileList();
        const std::vector<std::string> ahead = FirstPageAhead();
        const std::size_t taken = ReadingsAheadTakenForTesting();
        BuildFileList();
        EXPECT_EQ(ReadingsAheadTakenForTesting(), taken + 1) << row.name;
        ASSERT_EQ(ahead.size(), row.shown) << row.name;
        for (size_t k = 0; k < ahead.size(); ++k)
            EXPECT_EQ(ahead[k], DataPath + FileList[k + 1]) << row.name << ", slot " << k;
    }
}

}  // namespace
