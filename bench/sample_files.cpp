// Bitmaps made by the benchmark itself, from a seeded generator: varied enough that no decoder
// meets a trivial picture, the same on every run.

#include "bench/sample_files.h"

#include "tools/bmp_headers.h"
#include "tools/jpeg_writer.h"
#include "tools/png_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kSetSize = 24;

// splitmix64: a small, well-mixed generator.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed) {}
    uint32_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 16);
    }
    int below(int n) { return int(next() % uint32_t(n)); }

private:
    uint64_t state_;
};

size_t strideOf(const SampleSet& set)
{
    const size_t bytesPerPixel = set.variant == SampleVariant::Bgr24 ? 3
        : set.variant == SampleVariant::Bgrx32                       ? 4
                                                                     : 1;
    return (size_t(set.width) * bytesPerPixel + 3) & ~size_t(3);
}

// The headers and palette of a bottom-up picture whose pixels follow, row by row.
std::vector<uint8_t> headers(const SampleSet& set, uint64_t pixelBytes,
                             const std::vector<uint32_t>& palette)
{
    BmpFields fields;
    fields.width = set.width;
    fields.height = set.height;
    fields.bitCount = set.variant == SampleVariant::Bgr24 ? 24
        : set.variant == SampleVariant::Bgrx32            ? 32
        : set.variant == SampleVariant::Rle4              ? 4
                                                          : 8;
    fields.compression = set.variant == SampleVariant::Rle8 ? kBmpRle8
        : set.variant == SampleVariant::Rle4                ? kBmpRle4
                                                            : kBmpRgb;
    fields.colorsUsed = uint32_t(palette.size());
    fields.palette = palette;
    return BmpFileStart(fields, pixelBytes);
}

std::vector<uint32_t> randomPalette(Noise& noise)
{
    std::vector<uint32_t> palette(256);
    for (uint32_t& colour : palette)
        colour = noise.next() & 0xFFFFFF;
    return palette;
}

// Smooth gradients under a little noise, as in a photograph.
uint8_t channel(int x, int y, int seed, int c, Noise& noise)
{
    return uint8_t((x * (3 + c) + y * (5 - c) + seed * 37 + int(noise.next() & 15)) >> 2);
}

std::vector<uint8_t> packedRow(const SampleSet& set, int y, int seed, Noise& noise)
{
    const int bytesPerPixel = set.variant == SampleVariant::Bgr24 ? 3
        : set.variant == SampleVariant::Bgrx32                    ? 4
                                                                  : 1;
    std::vector<uint8_t> row(strideOf(set), 0);
    for (int x = 0; x < set.width; ++x) {
        uint8_t* p = &row[size_t(x) * bytesPerPixel];
        if (bytesPerPixel == 1) {
            p[0] = uint8_t((x / 16 + y / 16 + seed) * 7 + (noise.next() & 3));
            continue;
        }
        for (int c = 0; c < 3; ++c)
            p[c] = channel(x, y, seed, c, noise);
        if (bytesPerPixel == 4)
            p[3] = uint8_t(noise.next());  // the unused byte holds noise, as some writers leave
    }
    return row;
}

// One run-length row: runs of one index (in RLE4 two alternating ones) and stretches of
// literal pixels, then end of line.
void rleRow(int width, bool nibbles, Noise& noise, std::vector<uint8_t>& out)
{
    for (int x = 0; x < width;) {
        const int left = width - x;
        if (noise.below(10) < 6) {
            const int count = std::min(left, 4 + noise.below(77));
            out.push_back(uint8_t(count));
            out.push_back(uint8_t(noise.next()));
            x += count;
        } else if (left >= 3) {
            const int count = std::min(left, 3 + noise.below(38));
            out.push_back(0);
            out.push_back(uint8_t(count));
            const int bytes = nibbles ? (count + 1) / 2 : count;
            for (int i = 0; i < bytes; ++i)
                out.push_back(uint8_t(noise.next()));
            if (bytes % 2 == 1)
                out.push_back(0);
            x += count;
        } else {
            out.push_back(uint8_t(left));
            out.push_back(uint8_t(noise.next()));
            x += left;
        }
    }
    out.push_back(0);
    out.push_back(0);
}

// A file being written; any failure throws. It goes out in pieces of 1 MiB, as a copy
// writes: the page cache then holds the file in large folios, as it does a file copied in or
// read back from disk. A file written a few KiB at a time sits in small pages that read
// several times slower, which would make the floor, and every figure beside it, look worse
// than with the pictures a person has.
class OutputFile {
public:
    explicit OutputFile(const std::string& path)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        if (fd_ < 0)
            throw std::runtime_error("cannot write " + path);
    }
    ~OutputFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const std::vector<uint8_t>& bytes)
    {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        if (pending_.size() >= kPieceBytes)
            flush();
    }
    void close()
    {
        flush();
        if (::close(std::exchange(fd_, -1)) != 0)
            throw std::runtime_error("cannot write " + path_);
    }

private:
    static constexpr size_t kPieceBytes = size_t(1) << 20;

    void flush()
    {
        size_t done = 0;
        while (done < pending_.size()) {
            const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
            if (n <= 0)
                throw std::runtime_error("cannot write " + path_);
            done += size_t(n);
        }
        pending_.clear();
    }

    std::string path_;
    int fd_;
    std::vector<uint8_t> pending_;
};

// Rows bottom-up; run-length data is made whole first, since the header gives its size.
void writePicture(const std::string& path, const SampleSet& set, int seed)
{
    Noise noise(uint64_t(seed) * 1000003 + uint64_t(set.variant));
    const bool runLength = set.variant == SampleVariant::Rle8 || set.variant == SampleVariant::Rle4;
    const bool indexed = set.variant == SampleVariant::Indexed8 || runLength;
    std::vector<uint32_t> palette = indexed ? randomPalette(noise) : std::vector<uint32_t>();
    if (set.variant == SampleVariant::Rle4)
        palette.resize(16);
    std::vector<uint8_t> runLengths;
    if (runLength) {
        for (int y = 0; y < set.height; ++y)
            rleRow(set.width, set.variant == SampleVariant::Rle4, noise, runLengths);
        runLengths.push_back(0);
        runLengths.push_back(1);
    }
    const size_t pixelBytes = runLength ? runLengths.size() : strideOf(set) * size_t(set.height);
    OutputFile out(path);
    out.write(headers(set, pixelBytes, palette));
    if (runLength)
        out.write(runLengths);
    else
        for (int y = set.height - 1; y >= 0; --y)
            out.write(packedRow(set, y, seed, noise));
    out.close();
}

// The same gradients as the bitmaps', as one picture for the encoders.
Bitmap photograph(const SampleSet& set, int seed, Noise& noise)
{
    Bitmap picture;
    picture.width = set.width;
    picture.height = set.height;
    picture.pixels.resize(size_t(set.width) * size_t(set.height));
    for (int y = 0; y < set.height; ++y)
        for (int x = 0; x < set.width; ++x) {
            uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                pixel |= uint32_t(channel(x, y, seed, c, noise)) << (8 * c);
            picture.pixels[size_t(y) * size_t(set.width) + size_t(x)] = pixel;
        }
    return picture;
}

// JPEG and PNG files, encoded whole and then written in 1 MiB pieces as the bitmaps are.
void writeEncoded(const std::string& path, const SampleSet& set, int seed)
{
    Noise noise(uint64_t(seed) * 1000003 + uint64_t(set.variant));
    const Bitmap picture = photograph(set, seed, noise);
    std::vector<uint8_t> bytes;
    if (set.variant == SampleVariant::Jpeg90) {
        std::optional<std::vector<uint8_t>> jpeg = EncodeJpeg(picture, 90);
        if (!jpeg)
            throw std::runtime_error("cannot encode " + path);
        bytes = std::move(*jpeg);
    } else {
        // The PNG writer writes a file; it is read back and written again in large pieces.
        const std::string scratch = path + ".part";
        if (!WritePng(picture, scratch))
            throw std::runtime_error("cannot write " + scratch);
        std::ifstream in(scratch, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::remove(scratch);
    }
    OutputFile out(path);
    out.write(bytes);
    out.close();
}

void touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    ::close(fd);
}

}  // namespace

bool IsOtherFormat(SampleVariant variant)
{
    return variant == SampleVariant::Jpeg90 || variant == SampleVariant::Png;
}

// The 1920 x 1080 set that the goals speak of, then the large ones, then the other formats.
const std::vector<SampleSet>& SampleSets()
{
    static const std::vector<SampleSet> sets = {
        {"1920×1080 24-bit", "hd24", SampleVariant::Bgr24, 1920, 1080},
        {"4000×3000 24-bit", "large24", SampleVariant::Bgr24, 4000, 3000},
        {"4000×3000 8-bit palette", "large8", SampleVariant::Indexed8, 4000, 3000},
        {"4000×3000 RLE8", "largerle8", SampleVariant::Rle8, 4000, 3000},
        {"4000×3000 RLE4", "largerle4", SampleVariant::Rle4, 4000, 3000},
        {"4000×3000 32-bit", "large32", SampleVariant::Bgrx32, 4000, 3000},
        {"1920×1080 JPEG q90", "hdjpeg", SampleVariant::Jpeg90, 1920, 1080},
        {"4000×3000 JPEG q90", "largejpeg", SampleVariant::Jpeg90, 4000, 3000},
        {"1920×1080 PNG", "hdpng", SampleVariant::Png, 1920, 1080},
    };
    return sets;
}

const std::vector<SampleSet>& ProfileSets()
{
    static const std::vector<SampleSet> sets = [] {
        std::vector<SampleSet> all = SampleSets();
        all.push_back({"120×90 24-bit", "small24", SampleVariant::Bgr24, 120, 90});
        return all;
    }();
    return sets;
}

// Writes P001.BMP to P024.BMP (.JPG, .PNG), each from its own seed.
std::vector<std::string> WriteSampleSet(const std::string& directory, const SampleSet& set)
{
    fs::create_directories(directory);
    std::vector<std::string> paths;
    for (int n = 1; n <= kSetSize; ++n) {
        char name[16];
        const char* extension = set.variant == SampleVariant::Jpeg90 ? "JPG"
            : set.variant == SampleVariant::Png                      ? "PNG"
                                                                     : "BMP";
        std::snprintf(name, sizeof name, "P%03d.%s", n, extension);
        paths.push_back((fs::path(directory) / name).string());
        if (IsOtherFormat(set.variant))
            writeEncoded(paths.back(), set, n);
        else
            writePicture(paths.back(), set, n);
    }
    return paths;
}

// Bitmaps IMG00001.bmp ... linked to the pictures, other files with other extensions.
void WriteListDirectory(const std::string& directory, const std::vector<std::string>& pictures,
                        int bitmapCount, int otherCount)
{
    fs::create_directories(directory);
    static const char* const kOtherExtensions[] = {"jpg", "png", "txt", "bmp.bak"};
    char name[32];
    for (int n = 1; n <= bitmapCount; ++n) {
        std::snprintf(name, sizeof name, "IMG%05d.bmp", n);
        fs::create_hard_link(pictures[size_t(n - 1) % pictures.size()], fs::path(directory) / name);
    }
    for (int n = 1; n <= otherCount; ++n) {
        std::snprintf(name, sizeof name, "DOC%05d.%s", n, kOtherExtensions[n % 4]);
        touch((fs::path(directory) / name).string());
    }
}
