// The large pictures, written row by row where the format allows (PNG through libspng's
// progressive encoder, bitmaps as their rows), so that none is held whole but the JPEG's.

#include "bench/wallpaper_pictures.h"

#include "platform/image/bitmap.h"
#include "tools/bmp_headers.h"
#include "tools/jpeg_writer.h"

#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The JPEG and the PNG share this size. The labels and sizes in the benchmark's cases repeat it
// and must change with it.
constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

// One pixel of the photo-like picture of width x height, 0xFFRRGGBB.
uint32_t photoPixel(int x, int y, int width, int height)
{
    const int64_t wx = x, wy = y;
    // Red and green are gradients across and down, blue runs along the diagonal, and the
    // remainders add the fine detail. The masks let a sum above 255 wrap within its own channel.
    // At (3000, 2000) of 6000×4000, red is 127 + 2, green 127 + 3 and blue 485 + 10 = 495, which
    // wraps to 239: 0xFF8182EF. The value depends on position and size alone, so each run writes
    // the same picture.
    return 0xFF000000u | uint32_t((wx * 255 / width + (wx ^ wy) % 23) & 0xFF) << 16 |
        uint32_t((wy * 255 / height + (wx * wy) % 17) & 0xFF) << 8 |
        uint32_t(((wx + wy) * 97 / 1000 + wx % 13) & 0xFF);
}

// Holds every pixel at four bytes, 96 000 000 bytes for the 6000×4000 photo, because WriteJpeg
// takes a whole picture.
Bitmap photo(int width, int height)
{
    Bitmap picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[size_t(y) * size_t(width) + size_t(x)] = photoPixel(x, y, width, height);
    return picture;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// An 8-bit RGB PNG whose rows row(y, bytes) fills, one at a time.
void writePngRows(const std::string& path, uint32_t width, uint32_t height,
                  const std::function<void(uint32_t y, uint8_t* rgb)>& row)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    // Declared after the file so that it is freed first, while the FILE it writes to is still
    // open.
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!file || !ctx)
        throw std::runtime_error("cannot write " + path);
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    // One buffer serves all rows. The callback must fill every byte, or the previous row's pixels
    // remain.
    std::vector<uint8_t> bytes(size_t(width) * 3);
    // The chain stops at the first failure. With the progressive flag no image is passed here, the
    // rows follow one by one, and the finalize flag has libspng complete the file after the last
    // of them.
    bool written = spng_set_png_file(ctx.get(), file.get()) == 0 &&
        spng_set_ihdr(ctx.get(), &ihdr) == 0 &&
        spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) == 0;
    for (uint32_t y = 0; written && y < height; ++y) {
        row(y, bytes.data());
        const int result = spng_encode_row(ctx.get(), bytes.data(), bytes.size());
        // The encoder answers the last row with SPNG_EOI, which is success there. The same answer
        // before the last row counts as a failure.
        written = result == 0 || (result == SPNG_EOI && y + 1 == height);
    }
    if (!written)
        throw std::runtime_error("libspng cannot write " + path);
}

void writePhotoPng(const std::string& path, int width, int height)
{
    writePngRows(path, uint32_t(width), uint32_t(height), [&](uint32_t y, uint8_t* rgb) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = photoPixel(x, int(y), width, height);
            // PNG stores red first, so the bytes are taken from the top of 0xFFRRGGBB downwards.
            rgb[3 * x] = uint8_t(pixel >> 16);
            rgb[3 * x + 1] = uint8_t(pixel >> 8);
            rgb[3 * x + 2] = uint8_t(pixel);
        }
    });
}

std::ofstream openForWriting(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return out;
}

// Flushing here turns a failed write, such as on a full disk, into an exception. Left to the
// stream's destructor, the failure would pass unnoticed.
void finish(std::ofstream& out, const std::string& path)
{
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// A bottom-up 24-bit bitmap, row by row.
void writePhotoBitmap(const std::string& path, int width, int height)
{
    // Bitmap rows are padded to a multiple of four bytes. A width of 4000 gives 12000, already a
    // multiple; 4001 would give 12003, rounded up to 12004.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    const std::vector<uint8_t> start = BmpFileStart(fields, uint64_t(stride) * uint64_t(height));
    std::ofstream out = openForWriting(path);
    out.write(reinterpret_cast<const char*>(start.data()), std::streamsize(start.size()));
    // Zeroed once; the pixel loop never touches the padding, so it stays zero in every row.
    std::vector<char> row(stride, 0);
    // The file's first row is the picture's lowest.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = photoPixel(x, y, width, height);
            // Bitmaps store blue first, the reverse of the PNG's order.
            row[size_t(3 * x)] = char(pixel);
            row[size_t(3 * x + 1)] = char(pixel >> 8);
            row[size_t(3 * x + 2)] = char(pixel >> 16);
        }
        out.write(row.data(), std::streamsize(stride));
    }
    finish(out, path);
}

// A run-length bitmap of one column whose only command ends the picture: every pixel is the
// palette's first colour.
void writeBlankRunLengthColumn(const std::string& path, int32_t height)
{
    // The width is not set, so the single column comes from the default in BmpFields.
    BmpFields fields;
    fields.height = height;
    fields.bitCount = 8;
    fields.compression = kBmpRle8;
    fields.colorsUsed = 2;
    fields.palette = {0x3060A0, 0xC08040};
    // Two bytes whatever the height, so that even 2²⁶ rows make a tiny file.
    fields.pixels = {0x00, 0x01};
    const std::vector<uint8_t> bytes = WriteBmp(fields);
    std::ofstream out = openForWriting(path);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    finish(out, path);
}

}  // namespace

WallpaperPictures WriteWallpaperPictures(const std::string& directory)
{
    fs::create_directories(directory);
    WallpaperPictures pictures{directory + "/PHOTO.JPG", directory + "/PHOTO.PNG",
                               directory + "/PHOTO.BMP"};
    // The decoded photo is a temporary and is freed at the end of this condition, before the other
    // files are written.
    if (!WriteJpeg(photo(kPhotoWidth, kPhotoHeight), 90, pictures.jpeg))
        throw std::runtime_error("cannot write " + pictures.jpeg);
    writePhotoPng(pictures.png, kPhotoWidth, kPhotoHeight);
    writePhotoBitmap(pictures.bitmap, 4000, 3000);
    return pictures;
}

// The slides keep the picture's extension, and existing copies are overwritten so that a run can
// be repeated. Numbers have at least two digits: from 100 on they grow to three, and the names no
// longer sort in number order.
std::vector<std::string> WriteSlides(const std::string& directory, const std::string& picture,
                                     int count)
{
    fs::create_directories(directory);
    std::vector<std::string> slides;
    const std::string extension = fs::path(picture).extension().string();
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/SLIDE%02d", n);
        slides.push_back(directory + name + extension);
        fs::copy_file(picture, slides.back(), fs::copy_options::overwrite_existing);
    }
    return slides;
}

std::vector<LimitPicture> WriteLimitPictures(const std::string& directory)
{
    fs::create_directories(directory);
    // The calls below take their paths by index, so the order here must match them.
    const std::vector<LimitPicture> pictures = {
        {"a 1×60 000 000 PNG", directory + "/COLUMN.PNG"},
        {"an 8000×8000 PNG", directory + "/SQUARE.PNG"},
        {"a 1×2²⁶ run-length bitmap", directory + "/COLUMN.BMP"}};
    // Each one-pixel row holds its own number in three bytes: row 70000 is 0x011170, giving 1, 17
    // and 112. The colours repeat after 2²⁴ rows.
    writePngRows(pictures[0].path, 1, 60'000'000, [](uint32_t y, uint8_t* rgb) {
        rgb[0] = uint8_t(y >> 16);
        rgb[1] = uint8_t(y >> 8);
        rgb[2] = uint8_t(y);
    });
    writePhotoPng(pictures[1].path, 8000, 8000);
    // At four bytes a pixel, 2²⁶ pixels are exactly 256 MiB, the limit itself.
    writeBlankRunLengthColumn(pictures[2].path, 1 << 26);
    return pictures;
}
