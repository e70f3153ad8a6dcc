// The picture formats beyond bitmaps, JPEG and PNG: a page of 24 phone-sized HEIC photos (with
// and without the thumbnail phones store) beside heif-thumbnailer on the same files; pages of
// 4032 x 3024 JPEG XL, AVIF and WebP; GNOME's own SVG wallpapers; GIFs whose logical screen
// claims far more than their frame holds; and 4032 x 3024 JPEGs with and without a Display P3
// profile, for what the colour conversion costs. Each set's page time (ShowPage, all cores, in a
// child of its own) and the peak memory of paging through it, against the program on an empty
// directory. A set is one picture written once and linked 24 times: each is decoded on its own.

#include "bench/format_figures.h"

#include "bench/memory_figures.h"
#include "bench/process.h"
#include "bench/program.h"
#include "bench/table.h"
#include "bench/timing.h"
#include "gallery/page.h"
#include "platform/image/bitmap.h"
#include "tools/icc_profiles.h"
#include "tools/png_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFormatPageChild = "--format-page-child";
constexpr const char* kReport = "PAGE ";

// A photograph's smooth light under noise, as the sample sets are.
Bitmap photograph(int width, int height)
{
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    std::mt19937 noise(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t n = noise() % 24;
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u |
                (uint32_t(x * 200 / width) + n) << 16 | (uint32_t(y * 200 / height) + n) << 8 |
                (uint32_t((x + y) * 180 / (width + height)) + n);
        }
    return b;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int putBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto& out = *static_cast<std::vector<uint8_t>*>(gif->UserData);
    out.insert(out.end(), bytes, bytes + length);
    return length;
}

// A GIF of one 1 x 172 frame, written by giflib, its screen then set to width x height: as the
// file the fuzzer found (a screen of 35615 x 0), or a screen of 65535 x 65535.
std::vector<uint8_t> gifOfScreen(int width, int height)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, putBytes, &error);
    ColorMapObject* map = GifMakeMapObject(2, nullptr);
    map->Colors[1] = {255, 255, 255};
    EGifPutScreenDesc(gif, 1, 172, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, 1, 172, false, nullptr);
    GifPixelType pixel = 1;
    for (int y = 0; y < 172; ++y)
        EGifPutLine(gif, &pixel, 1);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    out[6] = uint8_t(width);
    out[7] = uint8_t(width >> 8);
    out[8] = uint8_t(height);
    out[9] = uint8_t(height >> 8);
    return out;
}

struct FormatSet {
    const char* label;
    const char* extension;
    // Writes the one picture of the set; false when a tool failed.
    std::function<bool(const fs::path& source, const fs::path& target)> write;
};

bool encode(std::vector<std::string> argv)
{
    return RunQuietly(argv);
}

std::vector<FormatSet> formatSets()
{
    auto run = [](std::vector<std::string> options, bool sourceFirst = true) {
        return [options, sourceFirst](const fs::path& source, const fs::path& target) {
            std::vector<std::string> argv = options;
            if (sourceFirst) {
                argv.push_back(source);
                argv.push_back(target);
            } else {
                argv.insert(argv.begin() + 1, source);
                argv.push_back("-o");
                argv.push_back(target);
            }
            return encode(argv);
        };
    };
    return {
        {"4032×3024 HEIC, no stored thumbnail", "heic", run({"heif-enc", "-q", "50"}, false)},
        {"4032×3024 HEIC with a 320×240 thumbnail", "heic",
         run({"heif-enc", "-q", "50", "-t", "320"}, false)},
        {"4032×3024 JPEG XL", "jxl", run({"cjxl", "-d", "1", "-e", "3", "--quiet"})},
        {"4032×3024 AVIF", "avif", run({"avifenc", "-s", "8", "--min", "20", "--max", "30"})},
        {"4032×3024 WebP", "webp",
         [](const fs::path& source, const fs::path& target) {
             return encode({"cwebp", "-quiet", "-q", "80", source, "-o", target});
         }},
        {"4032×3024 JPEG", "jpg", run({"convert", "-quality", "90"})},
        {"4032×3024 JPEG, Display P3 profile", "jpg",
         [](const fs::path& source, const fs::path& target) {
             const fs::path profile = source.parent_path() / "p3.icc";
             writeBytes(profile, RgbProfile(kDisplayP3Primaries));
             return encode({"convert", "-quality", "90", source, target}) &&
                 encode({"exiftool", "-q", "-overwrite_original",
                         "-ICC_Profile<=" + profile.string(), target});
         }},
        {"GNOME's SVG wallpapers", "svg",
         [](const fs::path&, const fs::path& target) {
             for (const auto& entry : fs::directory_iterator("/usr/share/backgrounds/gnome"))
                 if (entry.path().extension() == ".svg") {
                     fs::copy_file(entry.path(), target);
                     return true;
                 }
             return false;
         }},
        {"GIFs of a 35615×0 screen", "gif",
         [](const fs::path&, const fs::path& target) {
             writeBytes(target, gifOfScreen(35615, 0));
             return true;
         }},
        {"GIFs of a 65535×65535 screen", "gif",
         [](const fs::path&, const fs::path& target) {
             writeBytes(target, gifOfScreen(65535, 65535));
             return true;
         }},
    };
}

// ShowPage over the directory, rounds times, in this process; prints its median.
int pageChild(char** argv)
{
    const std::string windows = argv[2], pictures = argv[3];
    const int rounds = std::atoi(argv[4]);
    UseWindowsDirectory(windows);
    WriteSettingsFor(windows, pictures, true);
    int qtArgc = 1;
    StartProgram(qtArgc, argv);
    ExpectNoMessageShown();
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(TimeOnce([] { ShowPage(); }));
    std::printf("%s%f\n", kReport, MedianOf(times));
    std::fflush(stdout);
    return 0;
}

double pageMilliseconds(const std::string& self, const fs::path& work, const fs::path& pictures,
                        int rounds)
{
    ChildProcess child(
        {self, kFormatPageChild, work / "page-windows", pictures, std::to_string(rounds)},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"MURALO_DESKTOP", "none"}});
    while (const std::optional<std::string> line = child.readLine(600000))
        if (line->rfind(kReport, 0) == 0)
            return std::stod(line->substr(std::strlen(kReport)));
    throw std::runtime_error("the page child reported nothing for " + pictures.string());
}

// heif-thumbnailer on each of the 24 files, one after another, as a file manager runs it.
double heifThumbnailerMilliseconds(const fs::path& pictures)
{
    return TimeOnce([&] {
        for (int n = 1; n <= 24; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "P%03d.heic", n);
            RunQuietly({"heif-thumbnailer", "-s", "101", (pictures / name).string(),
                        (pictures.parent_path() / "thumbnail.png").string()});
        }
    });
}

fs::path writeSet(const fs::path& work, const FormatSet& set, size_t index)
{
    const fs::path folder = work / ("set" + std::to_string(index));
    fs::create_directories(folder);
    const fs::path first = folder / (std::string("P001.") + set.extension);
    if (!set.write(work / "source.png", first))
        return {};
    for (int n = 2; n <= 24; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d.%s", n, set.extension);
        fs::create_hard_link(first, folder / name);
    }
    return folder;
}

}  // namespace

bool IsFormatFiguresMode(int argc, char** argv)
{
    return argc > 1 &&
        (std::strcmp(argv[1], "--picture-formats") == 0 ||
         std::strcmp(argv[1], kFormatPageChild) == 0);
}

int RunFormatFigures(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kFormatPageChild) == 0)
        return pageChild(argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/var/tmp/muralo-format-figures-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("no work directory");
    const fs::path work = pattern;
    std::fprintf(stderr, "writing the source picture\n");
    if (!WritePng(photograph(4032, 3024), work / "source.png"))
        throw std::runtime_error("cannot write the source picture");
    fs::create_directories(work / "empty");
    const long empty = PagingPeakKiB(argv[0], work / "memory-windows", work / "empty", true);
    Table table({"figure", "MURALO", "beside", "difference", "goal"});
    const std::vector<FormatSet> sets = formatSets();
    double plainJpeg = 0;
    // A third argument keeps the sets whose label holds it.
    const std::string only = argc > 3 ? argv[3] : "";
    for (size_t i = 0; i < sets.size(); ++i) {
        if (std::string(sets[i].label).find(only) == std::string::npos)
            continue;
        std::fprintf(stderr, "%s\n", sets[i].label);
        const fs::path folder = writeSet(work, sets[i], i);
        if (folder.empty()) {
            table.addRow({sets[i].label, "not written (a tool is missing)", "", "", ""});
            continue;
        }
        const double page = pageMilliseconds(argv[0], work, folder, rounds);
        const long peak = PagingPeakKiB(argv[0], work / "memory-windows", folder, true);
        std::string beside, difference;
        if (std::strcmp(sets[i].extension, "heic") == 0 && FindProgram("heif-thumbnailer")) {
            const double peer = heifThumbnailerMilliseconds(folder);
            beside = "heif-thumbnailer " + Milliseconds(peer);
            difference = Ratio(page / peer);
        }
        if (std::string(sets[i].label) == "4032×3024 JPEG")
            plainJpeg = page;
        if (std::string(sets[i].label) == "4032×3024 JPEG, Display P3 profile" && plainJpeg > 0) {
            beside = "without a profile " + Milliseconds(plainJpeg);
            difference = Ratio(page / plainJpeg);
        }
        table.addRow({std::string("page of 24 ") + sets[i].label, Milliseconds(page), beside,
                      difference, ""});
        table.addRow({std::string("peak memory paging through ") + sets[i].label, MiB(peak),
                      MiB(empty) + " (empty directory)", MiBAbove(peak - empty), "≤ +16 MiB"});
    }
    std::printf("%s", table.markdown().c_str());
    fs::remove_all(work);
    return 0;
}
