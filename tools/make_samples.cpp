// Writes the sample wallpapers and the icon files into the directory given as the argument:
// the samples at its top, the icons below icons/.

#include "platform/icon.h"
#include "tools/catalogue.h"
#include "tools/icon_files.h"
#include "tools/jpeg_writer.h"
#include "tools/patterns.h"
#include "tools/png_writer.h"
#include "tools/svg_samples.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

bool writeSamples(const fs::path& outDir)
{
    for (const SampleSpec& sample : SampleCatalogue()) {
        const auto bytes = EncodeSample(sample, sample.draw(sample.width, sample.height));
        if (!bytes || !writeBytes(outDir / sample.fileName, *bytes)) {
            std::fprintf(stderr, "muralo_samples: cannot write %s\n", sample.fileName);
            return false;
        }
    }
    return true;
}

// A few pictures in the formats people keep their wallpapers in, which the gallery lists with
// every format chosen.
bool writeOtherFormats(const fs::path& outDir)
{
    const std::string svg = FujiSvg(1024, 768);
    const bool written = WritePng(DrawAkebono(800, 600), (outDir / "AKEBONO2.PNG").string()) &&
        WriteJpeg(DrawYozora(800, 600), 90, (outDir / "YOZORA2.JPG").string()) &&
        writeBytes(outDir / "FUJI.SVG", std::vector<uint8_t>(svg.begin(), svg.end()));
    if (!written)
        std::fprintf(stderr, "muralo_samples: cannot write the PNG, JPEG and SVG samples\n");
    return written;
}

bool writeIcons(const fs::path& outDir)
{
    if (!writeBytes(outDir / "icons" / "muralo-32.bmp", EncodeWindowIconBmp())) {
        std::fprintf(stderr, "muralo_samples: cannot write the window icon\n");
        return false;
    }
    for (const int size : kThemeIconSizes) {
        const fs::path path = outDir / ThemeIconPath(size);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        if (!WritePng(DrawProgramIcon(size), path.string())) {
            std::fprintf(stderr, "muralo_samples: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

// Writes everything; the exit status is 1 when anything could not be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: muralo_samples OUTPUT-DIRECTORY\n");
        return 2;
    }
    const fs::path outDir = argv[1];
    return writeSamples(outDir) && writeOtherFormats(outDir) && writeIcons(outDir) ? 0 : 1;
}
