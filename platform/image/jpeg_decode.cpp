// JPEG through libjpeg-turbo: the size from the frame header, the EXIF orientation from the
// APP1 segment, and thumbnails through the scaled IDCT (1/2 to 1/8) at the smallest scale that
// still covers the thumbnail, then averaged exactly; the part of a placed picture likewise,
// of only the rows and columns it covers. Probe and decoder read the headers alike,
// through the library's classic API, which takes its input as a stream
// (from memory, or from a file a piece at a time) and hands out the picture a row at a time,
// so that a thumbnail holds neither the file nor the reduced picture whole.

#include "platform/image/codecs.h"
#include "platform/image/colour.h"

#include <cstdio>  // jpeglib.h wants FILE declared

#include <jerror.h>
#include <jpeglib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

uint32_t be16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t read16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? be16(p) : uint32_t(p[1]) << 8 | p[0];
}

uint32_t read32(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? be16(p) << 16 | be16(p + 2) : read16(p + 2, false) << 16 | read16(p, false);
}

// The orientation tag (0x0112) of IFD0 in a TIFF block; 1 (as stored) when missing or odd.
int tiffOrientation(std::span<const uint8_t> tiff)
{
    if (tiff.size() < 8)
        return 1;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const uint64_t ifd = read32(tiff.data() + 4, bigEndian);
    if (ifd + 2 > tiff.size())
        return 1;
    const uint32_t entries = read16(tiff.data() + ifd, bigEndian);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t at = ifd + 2 + uint64_t(i) * 12;
        if (at + 12 > tiff.size())
            return 1;
        const uint8_t* entry = tiff.data() + at;
        if (read16(entry, bigEndian) == 0x0112 && read16(entry + 2, bigEndian) == 3) {
            const uint32_t value = read16(entry + 8, bigEndian);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// The smallest reduction of the scaled IDCT whose result still covers width x height (the
// full size when none does); of the reductions that give that same size, the largest, as the
// TurboJPEG API would take for it. The reduced picture is then exactly the one TurboJPEG
// decodes at that size.
std::pair<tjscalingfactor, bool> scaleFor(int sourceWidth, int sourceHeight, int width, int height)
{
    tjscalingfactor best{1, 1};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    if (!factors)
        return {best, false};
    for (int i = 0; i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom)
            continue;
        if (TJSCALED(sourceWidth, f) < width || TJSCALED(sourceHeight, f) < height)
            continue;
        if (uint64_t(f.num) * best.denom < uint64_t(best.num) * f.denom)
            best = f;
    }
    const int scaledWidth = TJSCALED(sourceWidth, best),
              scaledHeight = TJSCALED(sourceHeight, best);
    for (int i = 0; i < count; ++i)
        if (TJSCALED(sourceWidth, factors[i]) <= scaledWidth &&
            TJSCALED(sourceHeight, factors[i]) <= scaledHeight)
            return {factors[i], true};
    return {best, true};
}

// Photoshop and most other writers store CMYK inverted (the Adobe convention). In place: the
// bytes C, M, Y, K of each pixel become 0xFFRRGGBB.
void cmykRow(uint32_t* row, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        const uint32_t c = p & 0xFF, m = (p >> 8) & 0xFF, y = (p >> 16) & 0xFF, k = p >> 24;
        row[x] = 0xFF000000u | ((c * k + 127) / 255) << 16 | ((m * k + 127) / 255) << 8 |
            ((y * k + 127) / 255);
    }
}

// The library's errors, and its warnings (a file cut short, damaged data), end the decode: a
// damaged file is refused, not shown half grey. They leave through a jump back to the step
// that was running; between a step's start and the jump run only the library's code and the
// stream's reads, which own nothing that would need freeing.
struct ErrorExit {
    jpeg_error_mgr manager;  // first: the library's pointer to it is a pointer to this
    std::jmp_buf escape;
};

[[noreturn]] void giveUp(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->escape, 1);
}

void message(j_common_ptr info, int level)
{
    if (level < 0)
        giveUp(info);
}

void silent(j_common_ptr)
{
}

// The input from a file, a piece at a time.
struct StreamSource {
    jpeg_source_mgr manager;  // first, as above
    FileStream* stream = nullptr;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void startStream(j_decompress_ptr)
{
}

// At the end of the file: the warning refuses it. The end marker after it is what the
// library's own sources give, for a warning that would not stop.
boolean fillFromStream(j_decompress_ptr info)
{
    StreamSource& source = *reinterpret_cast<StreamSource*>(info->src);
    const std::span<const uint8_t> piece = source.stream->next();
    if (piece.empty()) {
        WARNMS(info, JWRN_JPEG_EOF);
        source.manager.next_input_byte = kEndOfImage;
        source.manager.bytes_in_buffer = sizeof kEndOfImage;
        return TRUE;
    }
    source.manager.next_input_byte = piece.data();
    source.manager.bytes_in_buffer = piece.size();
    return TRUE;
}

// Segments the decoder does not want (large profiles, previews) are passed over unread.
void skipInStream(j_decompress_ptr info, long count)
{
    StreamSource& source = *reinterpret_cast<StreamSource*>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source.manager.bytes_in_buffer) {
        source.manager.next_input_byte += count;
        source.manager.bytes_in_buffer -= size_t(count);
        return;
    }
    source.stream->skip(uint64_t(count) - source.manager.bytes_in_buffer);
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
}

void endStream(j_decompress_ptr)
{
}

// One decompression, freed with the object.
class Decompressor {
public:
    Decompressor()
    {
        std::memset(&info_, 0, sizeof info_);
        info_.err = jpeg_std_error(&error_.manager);
        error_.manager.error_exit = giveUp;
        error_.manager.emit_message = message;
        error_.manager.output_message = silent;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct& info() { return info_; }

    // Runs one step of the library; false when it gave up.
    template <typename Step>
    bool run(Step&& step)
    {
        if (setjmp(error_.escape) != 0)
            return false;
        step(&info_);
        return true;
    }

    // Within a step: the input comes from the stream.
    void readFrom(FileStream& stream)
    {
        source_.manager.init_source = startStream;
        source_.manager.fill_input_buffer = fillFromStream;
        source_.manager.skip_input_data = skipInStream;
        source_.manager.resync_to_restart = jpeg_resync_to_restart;
        source_.manager.term_source = endStream;
        source_.manager.next_input_byte = nullptr;
        source_.manager.bytes_in_buffer = 0;
        source_.stream = &stream;
        info_.src = &source_.manager;
    }

private:
    ErrorExit error_{};
    jpeg_decompress_struct info_;
    StreamSource source_{};
};

// The orientation of the first "Exif" APP1 segment before the scan, as the probe reads it.
int savedOrientation(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::equal(m->data, m->data + 6, "Exif\0\0"))
            return tiffOrientation(std::span<const uint8_t>(m->data + 6, m->data_length - 6));
    return 1;
}

// The ICC profile of the APP2 segments, joined; empty without one.
ColourDescription embeddedProfile(jpeg_decompress_struct& info)
{
    ColourDescription colour;
    JOCTET* icc = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&info, &icc, &length) && icc) {
        colour.icc.assign(icc, icc + length);
        std::free(icc);
    }
    return colour;
}

// The colour spaces the probe accepts; CMYK and YCCK come out as CMYK, the others as RGB.
bool isKnownColourSpace(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE || space == JCS_RGB || space == JCS_YCbCr || space == JCS_CMYK ||
        space == JCS_YCCK;
}

// Reads the headers up to the first scan, the EXIF and profile segments kept: the orientation,
// or nothing for a file the decoder refuses. The probe reads them the same way, so that the two
// agree on every file, a damaged one too.
std::optional<int> readHeaders(Decompressor& decompressor)
{
    jpeg_decompress_struct& info = decompressor.info();
    int status = 0;
    if (!decompressor.run([&](j_decompress_ptr d) {
            jpeg_save_markers(d, JPEG_APP0 + 1, 0xFFFF);
            jpeg_save_markers(d, JPEG_APP0 + 2, 0xFFFF);
            status = jpeg_read_header(d, TRUE);
        }))
        return std::nullopt;
    if (status != JPEG_HEADER_OK || !isKnownColourSpace(info.jpeg_color_space) ||
        !IsDecodableSize(info.image_width, info.image_height))
        return std::nullopt;
    return savedOrientation(info);
}

// A row as read, made 0xFFRRGGBB in the colours the picture means.
void finishRow(uint32_t* row, int width, bool cmyk, const ColourConversion& colour)
{
    if (cmyk)
        cmykRow(row, width);
    else
        for (int x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    colour.convertPixels(row, size_t(width));
}

// The part of a picture stored as shown: decoded at the least scale that still covers the
// placed size, and of that only the columns the part reads (jpeg_crop_scanline, to the edges
// of the blocks they lie in) of the rows it reads (those before it passed over by
// jpeg_skip_scanlines, those after it never decoded).
std::optional<Bitmap> decodePart(Decompressor& decompressor, const DecodeGoal& goal, bool cmyk,
                                 const ColourConversion& colour)
{
    jpeg_decompress_struct& info = decompressor.info();
    const auto [scale, known] = scaleFor(int(info.image_width), int(info.image_height),
                                         int(std::min<int64_t>(goal.placedWidth, INT32_MAX)),
                                         int(std::min<int64_t>(goal.placedHeight, INT32_MAX)));
    if (!known)
        return std::nullopt;
    info.scale_num = unsigned(scale.num);
    info.scale_denom = unsigned(scale.denom);
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    if (!decompressor.run([](j_decompress_ptr d) { jpeg_start_decompress(d); }) ||
        info.output_components != 4)
        return std::nullopt;
    const int width = int(info.output_width), height = int(info.output_height);
    RowThumbnail part(width, height, goal.placedWidth, goal.placedHeight, goal.part);
    JDIMENSION left = JDIMENSION(part.firstColumn());
    JDIMENSION columns = JDIMENSION(part.endColumn() - part.firstColumn());
    if (!decompressor.run([&](j_decompress_ptr d) {
            if (columns < JDIMENSION(width))
                jpeg_crop_scanline(d, &left, &columns);
            if (part.firstRow() > 0)
                jpeg_skip_scanlines(d, JDIMENSION(part.firstRow()));
        }))
        return std::nullopt;
    part.skipTo(int(info.output_scanline));
    std::vector<uint32_t> row(size_t(info.output_width));
    while (!part.complete() && info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row.data())};
        JDIMENSION got = 0;
        if (!decompressor.run([&](j_decompress_ptr d) { got = jpeg_read_scanlines(d, rows, 1); }) ||
            got != 1)
            return std::nullopt;
        finishRow(row.data(), int(info.output_width), cmyk, colour);
        part.addColumns(row.data() + (part.firstColumn() - int(left)));
    }
    if (!part.complete())
        return std::nullopt;
    return part.take();
}

// The part of a turned picture: the stored part it comes from, of the picture placed as
// stored, turned once made.
std::optional<Bitmap> decodeTurnedPart(Decompressor& decompressor, const DecodeGoal& goal,
                                       int orientation, bool cmyk, const ColourConversion& colour)
{
    DecodeGoal stored = goal;
    if (SwapsSides(orientation))
        std::swap(stored.placedWidth, stored.placedHeight);
    stored.part = StoredPartOf(orientation, goal.part, stored.placedWidth, stored.placedHeight);
    std::optional<Bitmap> part = decodePart(decompressor, stored, cmyk, colour);
    if (!part)
        return std::nullopt;
    return Oriented(std::move(*part), orientation);
}

// Decodes from the source the decompressor was given: a part or a thumbnail summed from the
// reduced rows as they come, as stored, and turned once made; the natural size whole.
std::optional<Bitmap> decode(Decompressor& decompressor, const DecodeGoal& goal)
{
    jpeg_decompress_struct& info = decompressor.info();
    const std::optional<int> headers = readHeaders(decompressor);
    if (!headers)
        return std::nullopt;
    const int orientation = *headers;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // A CMYK picture's profile is for CMYK, which the rows no longer are: shown as before.
    const ColourConversion colour(cmyk ? ColourDescription{} : embeddedProfile(info),
                                  ColourLayout::PixelWords);
    const bool turned = orientation >= 2 && orientation <= 8;
    const bool swapped = SwapsSides(orientation);
    if (goal.partOnly() && !turned)
        return decodePart(decompressor, goal, cmyk, colour);
    if (goal.partOnly())
        return decodeTurnedPart(decompressor, goal, orientation, cmyk, colour);
    if (goal.thumbnail()) {
        const auto [scale, known] =
            scaleFor(int(info.image_width), int(info.image_height),
                     swapped ? goal.height : goal.width, swapped ? goal.width : goal.height);
        if (!known)
            return std::nullopt;
        info.scale_num = unsigned(scale.num);
        info.scale_denom = unsigned(scale.denom);
    }
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    if (!decompressor.run([](j_decompress_ptr d) { jpeg_start_decompress(d); }))
        return std::nullopt;
    const int width = int(info.output_width), height = int(info.output_height);
    if (width <= 0 || height <= 0 || info.output_components != 4)
        return std::nullopt;

    // Each row in turn into `into`, made 0xFFRRGGBB, then handed to `take`.
    auto readRows = [&](auto rowAt, auto take) {
        while (info.output_scanline < info.output_height) {
            const int y = int(info.output_scanline);
            uint32_t* row = rowAt(y);
            JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
            JDIMENSION got = 0;
            if (!decompressor.run(
                    [&](j_decompress_ptr d) { got = jpeg_read_scanlines(d, rows, 1); }) ||
                got != 1)
                return false;
            finishRow(row, width, cmyk, colour);
            take(row);
        }
        return decompressor.run([](j_decompress_ptr d) { jpeg_finish_decompress(d); });
    };

    // A turned picture's thumbnail is summed as stored and turned once made.
    if (goal.thumbnail()) {
        RowThumbnail thumbnail(width, height, swapped ? goal.height : goal.width,
                               swapped ? goal.width : goal.height);
        std::vector<uint32_t> row(static_cast<size_t>(width));
        if (!readRows([&](int) { return row.data(); },
                      [&](const uint32_t* pixels) { thumbnail.addRow(pixels); }) ||
            !thumbnail.complete())
            return std::nullopt;
        return Oriented(thumbnail.take(), orientation);
    }
    Bitmap stored;
    stored.width = width;
    stored.height = height;
    stored.pixels.resize(size_t(width) * size_t(height));
    if (!readRows([&](int y) { return stored.pixels.data() + size_t(y) * size_t(width); },
                  [](const uint32_t*) {}))
        return std::nullopt;
    return FinishDecode(Oriented(std::move(stored), orientation), goal);
}

}  // namespace

std::optional<ImageSize> ProbeJpeg(std::span<const uint8_t> data)
{
    Decompressor decompressor;
    if (!decompressor.run([&](j_decompress_ptr d) {
            jpeg_create_decompress(d);
            jpeg_mem_src(d, data.data(), (unsigned long)data.size());
        }))
        return std::nullopt;
    const std::optional<int> orientation = readHeaders(decompressor);
    if (!orientation)
        return std::nullopt;
    const int width = int(decompressor.info().image_width);
    const int height = int(decompressor.info().image_height);
    if (SwapsSides(*orientation))
        return ImageSize{height, width};
    return ImageSize{width, height};
}

std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    Decompressor decompressor;
    if (!decompressor.run([&](j_decompress_ptr d) {
            jpeg_create_decompress(d);
            jpeg_mem_src(d, data.data(), (unsigned long)data.size());
        }))
        return std::nullopt;
    return decode(decompressor, goal);
}

std::optional<Bitmap> DecodeJpegStream(FileStream& stream, const DecodeGoal& goal)
{
    Decompressor decompressor;
    if (!decompressor.run([&](j_decompress_ptr d) {
            jpeg_create_decompress(d);
            decompressor.readFrom(stream);
        }))
        return std::nullopt;
    return decode(decompressor, goal);
}
