// Pictures in every format: our writers for bitmaps, PNG, JPEG and SVG, Debian's encoders for
// the rest, each started directly with its arguments, without a shell.

#include "tools/picture_files.h"

#include "tools/bmp_writer.h"
#include "tools/jpeg_writer.h"
#include "tools/png_writer.h"

#include <QString>
#include <QStringList>

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Turns a picture into a file of a chosen kind and reports the outcome as text, empty on success.
// Some kinds are encoded in this process and written directly; for the others WritePicture saves
// an intermediate PNG beside the target, has run start an external encoder on it, and deletes the
// PNG afterwards. The table here describes what each kind can keep, and callers reach it through
// PictureKinds and InfoOf. Each call blocks until its encoder has ended.
constexpr std::array<PictureKindInfo, 12> kKinds = {{
    {PictureKind::Bmp, "Bmp", "bmp", true, false},
    {PictureKind::Png, "Png", "png", true, true},
    {PictureKind::InterlacedPng, "InterlacedPng", "png", true, true},
    {PictureKind::Jpeg, "Jpeg", "jpg", false, false},
    {PictureKind::Webp, "Webp", "webp", true, true},
    {PictureKind::Jxl, "Jxl", "jxl", true, true},
    {PictureKind::Avif, "Avif", "avif", true, true},
    // x265 codes lossless only in YCbCr, whose rounding loses a level here and there.
    {PictureKind::Heic, "Heic", "heic", false, true},
    {PictureKind::Gif, "Gif", "gif", false, false},
    {PictureKind::Tiff, "Tiff", "tif", true, true},
    {PictureKind::Svg, "Svg", "svg", true, true},
    {PictureKind::Svgz, "Svgz", "svgz", true, true},
}};

// JPEG at this quality keeps flat areas within a few levels.
constexpr int kJpegQuality = 95;

// Takes any bytes, not just text: the length is explicit and the stream binary, so zero bytes and
// line ends pass unchanged. The flush makes late write errors count in the result.
bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

// The encoder is spawned by posix_spawnp rather than QProcess: glibc's spawn shares nothing
// with the caller's threads, while QProcess's child runs Qt code in the parent's memory until
// it executes, which ThreadSanitizer in the tests' builds takes for the parent's own state.
std::string run(const QString& program, const QStringList& arguments)
{
    const std::string name = program.toStdString();
    std::vector<std::string> words{name};
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    // These pointers lead into the strings of words, so words must not grow or change from here
    // until the spawn. The null entry marks the end of the list for posix_spawnp.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the encoder, and out of programs other
    // threads may start meanwhile. The copies made onto 1 and 2 below do not inherit the flag, so
    // they survive.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return name + " cannot be started: no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // An encoder that reads its standard input meets the end of file at once instead of waiting on
    // the caller's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its writing end before reading: while it stayed open, the loop below
    // would never see the end of the output.
    close(fds[1]);
    // posix_spawnp returns its error number directly. There is no child to wait for in this case,
    // only the reading end to close.
    if (spawned != 0) {
        close(fds[0]);
        return name + " cannot be started (is its Debian package installed?)";
    }
    std::string output;
    char chunk[4096];
    // Drains the output before waiting for the exit, since an encoder with more to say than the
    // pipe holds would block while the parent waited for it. A read interrupted by a signal is
    // repeated; other errors end the loop.
    for (;;) {
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got > 0)
            output.append(chunk, size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    // Collects the child so that no zombie remains, trying again when a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal counts as failure just like a nonzero exit code. The collected output goes
    // into the message only here; on success it is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return name + " failed: " + output;
    return {};
}

std::string hexColour(uint32_t argb)
{
    // Exactly enough for the hash sign, six digits and the closing zero. The mask removes alpha,
    // which would need two digits more: 0x80FF0010 gives #ff0010.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", argb & 0xFFFFFF);
    return text;
}

// Compares whole words, so rows differing only in alpha count as different.
bool sameRows(const Bitmap& picture, int a, int b)
{
    const auto row = [&](int y) { return picture.pixels.begin() + ptrdiff_t(y) * picture.width; };
    return std::equal(row(a), row(a) + picture.width, row(b));
}

// One rectangle per run of equal pixels in a band of equal rows.
std::string svgOf(const Bitmap& picture)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) + "\">\n";
    // Each band starts at row y and takes in the rows below that equal it. With three rows of
    // which the first two match, the first pass makes a band of 2 and the next starts at y = 2
    // with a band of 1.
    for (int y = 0, band = 1; y < picture.height; y += band) {
        band = 1;
        while (y + band < picture.height && sameRows(picture, y, y + band))
            ++band;
        for (int x = 0; x < picture.width;) {
            const uint32_t colour = picture.pixel(x, y);
            int end = x + 1;
            while (end < picture.width && picture.pixel(end, y) == colour)
                ++end;
            char opacity[32];
            // SVG takes opacity as a fraction, so alpha 0x80 becomes 128 / 255, written 0.501961;
            // six decimals are enough to round back to the same byte.
            std::snprintf(opacity, sizeof opacity, "%.6f", (colour >> 24) / 255.0);
            svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                "\" width=\"" + std::to_string(end - x) + "\" height=\"" + std::to_string(band) +
                "\" fill=\"" + hexColour(colour) + "\" fill-opacity=\"" + opacity + "\"/>\n";
            x = end;
        }
    }
    return svg + "</svg>\n";
}

// Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own, as
// an SVGZ file needs. The buffer is at least deflateBound's size, so a single call with Z_FINISH
// can complete the stream, and the resize then cuts it to the bytes produced.
std::string gzipped(const std::string& text)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

// The span views the constant table, so it stays valid for the whole run.
std::span<const PictureKindInfo> PictureKinds()
{
    return kKinds;
}

// Returns a reference into the table. A value outside the enumeration falls back to the first row,
// Bmp.
const PictureKindInfo& InfoOf(PictureKind kind)
{
    for (const PictureKindInfo& info : kKinds)
        if (info.kind == kind)
            return info;
    return kKinds[0];
}

std::string WritePicture(const Bitmap& picture, PictureKind kind, const std::string& path)
{
    const QString target = QString::fromStdString(path);
    // Appended to the full target name, so the two never coincide even when the target itself ends
    // in .png.
    const QString png = target + ".source.png";
    switch (kind) {
    case PictureKind::Bmp: {
        const auto bytes = EncodeBmp(picture, DirectFormat::Bits24);
        return bytes && writeBytes(path, std::string(bytes->begin(), bytes->end()))
            ? std::string()
            : "cannot write " + path;
    }
    case PictureKind::Png:
        return WritePngWithAlpha(picture, path) ? std::string() : "cannot write " + path;
    case PictureKind::Jpeg:
        return WriteJpeg(picture, kJpegQuality, path) ? std::string() : "cannot write " + path;
    case PictureKind::Svg:
        return writeBytes(path, svgOf(picture)) ? std::string() : "cannot write " + path;
    case PictureKind::Svgz:
        return writeBytes(path, gzipped(svgOf(picture))) ? std::string() : "cannot write " + path;
    // The kinds left over need an external encoder and go on to the second switch.
    default:
        break;
    }
    if (!WritePngWithAlpha(picture, png.toStdString()))
        return "cannot write " + png.toStdString();
    std::string error;
    switch (kind) {
    case PictureKind::InterlacedPng:
        // PNG32: fixes the output at 8 bits per channel with alpha; otherwise ImageMagick may pick
        // a smaller PNG type to suit the colours.
        error = run("convert", {png, "-interlace", "PNG", "PNG32:" + target});
        break;
    case PictureKind::Webp:
        // Without -exact, cwebp may alter the colours beneath fully transparent pixels even in
        // lossless mode.
        error = run("cwebp", {"-quiet", "-lossless", "-exact", png, "-o", target});
        break;
    case PictureKind::Jxl:
        // Distance 0 asks cjxl for lossless coding.
        error = run("cjxl", {png, target, "-d", "0", "--quiet"});
        break;
    case PictureKind::Avif:
        error = run("avifenc", {"--lossless", png, target});
        break;
    case PictureKind::Heic:
        error = run("heif-enc", {"-q", "95", png, "-o", target});
        break;
    case PictureKind::Gif:
        // No format is named here or for Tiff, so convert goes by the target's extension; the path
        // has to end in the one InfoOf gives.
        error = run("convert", {png, target});
        break;
    case PictureKind::Tiff:
        error = run("convert", {png, "-compress", "zip", target});
        break;
    default:
        error = "no writer";
        break;
    }
    // Reached after success and failure alike; run has waited for the encoder, so nothing is still
    // reading the PNG.
    std::remove(png.toStdString().c_str());
    return error;
}
