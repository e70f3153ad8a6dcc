// The memory decodes hold: the page's budget lets decodes whose libraries keep a whole frame run
// together only as far as its bytes, and one larger than all of it only alone; the files'
// headers say which decodes those are, and a HEIC's own thumbnail is counted where it serves.

#include "platform/forms/decode_budget.h"
#include "platform/image/decode_threads.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tools/picture_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// Threads take shares of every size, small, fitting two or three together, and beyond the
// budget; what the shares inside count together never passes the budget, and one beyond it is
// inside alone (a share of nothing may be beside it: it holds nothing). (What is counted is added after a take and removed before the give-back, so it
// is never more than the budget holds.)
TEST(DecodeBudgetTest, SharesInsideNeverPassTheBudgetAndALargeOneIsAlone)
{
    constexpr uint64_t kBudget = 100;
    const uint64_t sizes[] = {0, 10, 30, 45, 100, 150};
    DecodeBudget budget(kBudget);
    std::atomic<uint64_t> inside{0};
    std::atomic<int> faults{0};
    std::atomic<int> largeAlone{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                const uint64_t bytes = sizes[size_t(t + i) % std::size(sizes)];
                const DecodeBudget::Share share = budget.take(bytes);
                const uint64_t now = inside += bytes;
                if (share.alone() != (bytes > kBudget))
                    ++faults;
                if (bytes > 0 && (bytes > kBudget ? now != bytes : now > kBudget))
                    ++faults;
                if (share.alone() && now == bytes)
                    ++largeAlone;
                std::this_thread::yield();
                inside -= bytes;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(largeAlone, 8 * 60 / int(std::size(sizes)));
    EXPECT_EQ(inside, 0u);
}

// A share that does not fit beside those held waits for one to be given back; a share of
// nothing never waits.
TEST(DecodeBudgetTest, AShareThatDoesNotFitWaitsForAGiveBack)
{
    DecodeBudget budget(100);
    std::optional<DecodeBudget::Share> held(budget.take(60));
    const DecodeBudget::Share nothing = budget.take(0);
    std::atomic<bool> taken{false};
    std::future<void> waiting = std::async(std::launch::async, [&] {
        const DecodeBudget::Share share = budget.take(60);
        taken = true;
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_FALSE(taken);
    held.reset();
    waiting.get();
    EXPECT_TRUE(taken);
}

class DecodeEstimateTest : public platformtest::PlatformFixture {};

// Which pictures hold a whole frame while they are decoded, by the files' headers: those of
// libheif, libjxl, dav1d and libwebp's lossless coding hold at least a byte a pixel; JPEG, PNG
// and bitmaps, added a row at a time, nothing.
TEST_F(DecodeEstimateTest, FramesHeldAreCountedForTheFormatsThatHoldThem)
{
    Bitmap picture{640, 480, std::vector<uint32_t>(640 * 480, 0xFF336699)};
    struct Row {
        PictureKind kind;
        bool holdsFrame;
    };
    const Row rows[] = {
        {PictureKind::Heic, true}, {PictureKind::Jxl, true},   {PictureKind::Avif, true},
        {PictureKind::Webp, true}, {PictureKind::Jpeg, false}, {PictureKind::Png, false},
        {PictureKind::Bmp, false},
    };
    for (const Row& row : rows) {
        const PictureKindInfo& kind = InfoOf(row.kind);
        const std::string file = path(std::string("p.") + kind.extension);
        ASSERT_EQ(WritePicture(picture, row.kind, file), "") << kind.name;
        const std::optional<ImageInfo> info = ReadImageInfo(file);
        ASSERT_TRUE(info) << kind.name;
        const uint64_t bytes = ThumbnailDecodeBytes(*info, 101, 65);
        if (row.holdsFrame)
            EXPECT_GE(bytes, 640u * 480u) << kind.name;
        else
            EXPECT_EQ(bytes, 0u) << kind.name;
    }
}

// A HEIC's own thumbnail (heif-enc -t 160) is what a slot it covers costs; a larger slot costs
// the photo.
TEST_F(DecodeEstimateTest, AHeicsOwnThumbnailCostsItsOwnSize)
{
    Bitmap picture{640, 480, std::vector<uint32_t>(640 * 480, 0xFF336699)};
    const std::string png = path("s.png");
    ASSERT_EQ(WritePicture(picture, PictureKind::Png, png), "");
    const std::string file = path("t.heic");
    QProcess encoder;
    encoder.start(
        "heif-enc",
        {"-q", "50", "-t", "160", QString::fromStdString(png), "-o", QString::fromStdString(file)});
    ASSERT_TRUE(encoder.waitForFinished(120000));
    ASSERT_EQ(encoder.exitCode(), 0);
    const std::optional<ImageInfo> info = ReadImageInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->thumbnailWidth, 160);
    EXPECT_EQ(info->thumbnailHeight, 120);
    const uint64_t small = ThumbnailDecodeBytes(*info, 101, 65);
    const uint64_t large = ThumbnailDecodeBytes(*info, 200, 100);
    EXPECT_EQ(large, info->decodeBytes);
    EXPECT_LT(small, large);
    EXPECT_GE(small, 160u * 120u);
}

// A decode that holds the budget alone takes the page's threads (libheif's tiles, libjxl's
// groups, dav1d's tiles): its thumbnail is the one a single thread makes, to the bit.
TEST_F(DecodeEstimateTest, ADecodeOnThreadsGivesTheSinglePixels)
{
    Bitmap picture{1280, 960, std::vector<uint32_t>(1280 * 960)};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels[size_t(y) * 1280 + size_t(x)] = 0xFF000000u | uint32_t(x / 5) << 16 |
                uint32_t(y / 4) << 8 | uint32_t((x ^ y) & 255);
    for (const PictureKind kind : {PictureKind::Heic, PictureKind::Jxl, PictureKind::Avif}) {
        const std::string file = path(std::string("m.") + InfoOf(kind).extension);
        ASSERT_EQ(WritePicture(picture, kind, file), "") << InfoOf(kind).name;
        const std::optional<Bitmap> single = LoadImageThumbnail(file, 101, 65, 0xFFC0C0C0);
        std::optional<Bitmap> threaded;
        {
            const DecodeThreads threads(6);
            threaded = LoadImageThumbnail(file, 101, 65, 0xFFC0C0C0);
        }
        ASSERT_TRUE(single && threaded) << InfoOf(kind).name;
        EXPECT_EQ(single->pixels, threaded->pixels) << InfoOf(kind).name;
    }
}

}  // namespace
