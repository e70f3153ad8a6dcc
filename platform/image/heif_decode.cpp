// HEIC and HEIF through libheif, opened at the first such file (platform/opened_library.h): the
// size of the primary image as shown, from the container before any pixel; the picture with its
// rotation, mirror and crop applied by the library. A thumbnail comes from the file's own
// thumbnail where it covers the slot both ways (phones store one of some 320 x 240), else from
// the primary image, averaged exactly, its rows added into the thumbnail as they are converted;
// libheif decodes no reduced scale. A file is read where libheif asks, so that a thumbnail reads
// the container and the stored thumbnail's bytes (libheif 1.15 also reads each image's bytes once
// as it opens the file, and lets them go).

#include "platform/image/codecs.h"
#include "platform/image/colour.h"
#include "platform/image/decode_threads.h"
#include "platform/opened_library.h"
#include "platform/posix_file.h"

#include <libheif/heif.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

#define MURALO_HEIF_FUNCTIONS(X)                                                                   \
    X(heif_context_alloc)                                                                          \
    X(heif_context_free)                                                                           \
    X(heif_context_read_from_memory_without_copy)                                                  \
    X(heif_context_read_from_reader)                                                               \
    X(heif_context_set_maximum_image_size_limit)                                                   \
    X(heif_context_set_max_decoding_threads)                                                       \
    X(heif_context_get_primary_image_handle)                                                       \
    X(heif_image_handle_release)                                                                   \
    X(heif_image_handle_get_width)                                                                 \
    X(heif_image_handle_get_height)                                                                \
    X(heif_image_handle_get_number_of_thumbnails)                                                  \
    X(heif_image_handle_get_list_of_thumbnail_IDs)                                                 \
    X(heif_image_handle_get_thumbnail)                                                             \
    X(heif_image_handle_has_alpha_channel)                                                         \
    X(heif_image_handle_get_color_profile_type)                                                    \
    X(heif_image_handle_get_raw_color_profile_size)                                                \
    X(heif_image_handle_get_raw_color_profile)                                                     \
    X(heif_image_handle_get_nclx_color_profile)                                                    \
    X(heif_nclx_color_profile_free)                                                                \
    X(heif_decoding_options_alloc)                                                                 \
    X(heif_decoding_options_free)                                                                  \
    X(heif_decode_image)                                                                           \
    X(heif_image_get_plane_readonly)                                                               \
    X(heif_image_get_width)                                                                        \
    X(heif_image_get_height)                                                                       \
    X(heif_image_release)

MURALO_OPENED_FUNCTIONS(HeifFunctions, MURALO_HEIF_FUNCTIONS);

constinit OpenedLibrary<HeifFunctions> libheif(OpenedLibraryId::Heif, MURALO_HEIF_SONAME);

// The longest side libheif accepts, so that its own check refuses what ours would.
const int kLongestSide = int(std::sqrt(double(kMaxBitmapBytes / 4)));

// A file read where libheif asks, so that a thumbnail reads the container and the stored
// thumbnail's bytes, not the whole photo.
struct FileReader {
    int fd = -1;
    uint64_t size = 0;
    int64_t position = 0;

    static int64_t tell(void* self) { return static_cast<FileReader*>(self)->position; }
    static int read(void* into, size_t length, void* self)
    {
        auto& r = *static_cast<FileReader*>(self);
        if (r.position < 0 || uint64_t(r.position) + length > r.size ||
            ReadAt(r.fd, static_cast<uint8_t*>(into), length, uint64_t(r.position)) != length)
            return 1;
        r.position += int64_t(length);
        return 0;
    }
    static int seek(int64_t to, void* self)
    {
        auto& r = *static_cast<FileReader*>(self);
        if (to < 0 || uint64_t(to) > r.size)
            return 1;
        r.position = to;
        return 0;
    }
    static heif_reader_grow_status grow(int64_t target, void* self)
    {
        return target >= 0 && uint64_t(target) <= static_cast<FileReader*>(self)->size
            ? heif_reader_grow_status_size_reached
            : heif_reader_grow_status_size_beyond_eof;
    }
};

constexpr heif_reader kFileReader{1, FileReader::tell, FileReader::read, FileReader::seek,
                                  FileReader::grow};

struct Handles {
    std::unique_ptr<FileReader> file;  // read by the context for as long as it lives
    const HeifFunctions* heif = nullptr;
    std::unique_ptr<heif_context, void (*)(heif_context*)> context{nullptr, nullptr};
    std::unique_ptr<const heif_image_handle, void (*)(const heif_image_handle*)> primary{nullptr,
                                                                                         nullptr};
};

// The container read from memory or from the file, its primary image found and its size checked.
std::optional<Handles> open(std::span<const uint8_t> data, std::unique_ptr<FileReader> file = {})
{
    Handles h;
    h.file = std::move(file);
    h.heif = libheif.functions();
    if (!h.heif)
        return std::nullopt;
    h.context = {h.heif->heif_context_alloc(), h.heif->heif_context_free};
    if (!h.context)
        return std::nullopt;
    heif_context* ctx = h.context.get();
    h.heif->heif_context_set_maximum_image_size_limit(ctx, kLongestSide);
    // The caller may already be one of several decoding at once; a grid's tiles are decoded
    // on threads only where the caller says it runs alone.
    const int threads = DecodeThreadsHere();
    h.heif->heif_context_set_max_decoding_threads(ctx, threads > 1 ? threads : 0);
    const heif_error read = h.file
        ? h.heif->heif_context_read_from_reader(ctx, &kFileReader, h.file.get(), nullptr)
        : h.heif->heif_context_read_from_memory_without_copy(ctx, data.data(), data.size(),
                                                             nullptr);
    if (read.code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* primary = nullptr;
    if (h.heif->heif_context_get_primary_image_handle(ctx, &primary).code != heif_error_Ok)
        return std::nullopt;
    h.primary = {primary, h.heif->heif_image_handle_release};
    const int width = h.heif->heif_image_handle_get_width(primary);
    const int height = h.heif->heif_image_handle_get_height(primary);
    if (width <= 0 || height <= 0 || !IsDecodableSize(uint64_t(width), uint64_t(height)))
        return std::nullopt;
    return h;
}

using Handle = std::unique_ptr<const heif_image_handle, void (*)(const heif_image_handle*)>;

// The file's own thumbnails of the primary image.
std::vector<Handle> thumbnailsOf(const Handles& h)
{
    const HeifFunctions& heif = *h.heif;
    const int count = heif.heif_image_handle_get_number_of_thumbnails(h.primary.get());
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif.heif_image_handle_get_list_of_thumbnail_IDs(h.primary.get(), ids.data(), count);
    std::vector<Handle> thumbnails;
    for (heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        if (heif.heif_image_handle_get_thumbnail(h.primary.get(), id, &thumbnail).code ==
            heif_error_Ok)
            thumbnails.emplace_back(thumbnail, heif.heif_image_handle_release);
    }
    return thumbnails;
}

// The file's own thumbnail of the primary image where it covers the goal both ways.
Handle storedThumbnail(const Handles& h, const DecodeGoal& goal)
{
    for (Handle& thumbnail : thumbnailsOf(h))
        if (h.heif->heif_image_handle_get_width(thumbnail.get()) >= goal.width &&
            h.heif->heif_image_handle_get_height(thumbnail.get()) >= goal.height)
            return std::move(thumbnail);
    return {nullptr, nullptr};
}

// What decoding an image holds, measured on 4032 x 3024 photos with libheif 1.15: libde265's
// frames and planes, and the RGB they are converted to, some 9 bytes a pixel, and 2 MiB beside.
uint64_t decodeBytesOf(const HeifFunctions& heif, const heif_image_handle* handle)
{
    return PixelBytes(heif.heif_image_handle_get_width(handle),
                      heif.heif_image_handle_get_height(handle), 9, 2 << 20);
}

// What the image says of its colours: an ICC profile, or the code points of an nclx box.
ColourDescription colourOf(const HeifFunctions& heif, const heif_image_handle* handle)
{
    ColourDescription colour;
    const heif_color_profile_type type = heif.heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        colour.icc.resize(heif.heif_image_handle_get_raw_color_profile_size(handle));
        if (colour.icc.empty() ||
            heif.heif_image_handle_get_raw_color_profile(handle, colour.icc.data()).code !=
                heif_error_Ok)
            colour.icc.clear();
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (colour.icc.empty() &&
        heif.heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok &&
        nclx) {
        colour.primaries = int(nclx->color_primaries);
        colour.transfer = int(nclx->transfer_characteristics);
        heif.heif_nclx_color_profile_free(nclx);
    }
    return colour;
}

// The image of the handle decoded as 8-bit red, green and blue (and alpha where it has one: three
// bytes a pixel rather than four for the common photo), converted to sRGB, over the
// background, handed to `row` a row at a time from the top. Nothing where it cannot be decoded.
std::optional<ImageSize> decodeRows(const HeifFunctions& heif, const heif_image_handle* handle,
                                    uint32_t background,
                                    const std::function<void(const uint32_t*)>& row)
{
    std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options*)> options(
        heif.heif_decoding_options_alloc(), heif.heif_decoding_options_free);
    if (!options)
        return std::nullopt;
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif.heif_image_handle_has_alpha_channel(handle);
    const int channels = alpha ? 4 : 3;
    heif_image* decoded = nullptr;
    if (heif.heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                               options.get())
            .code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<const heif_image, void (*)(const heif_image*)> image(decoded,
                                                                         heif.heif_image_release);
    int stride = 0;
    const uint8_t* plane =
        heif.heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif.heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif.heif_image_get_height(decoded, heif_channel_interleaved);
    // A picture of another size than its container names (a damaged file can say one thing
    // and hold another) is refused, as the size was reported from the container.
    if (!plane || width != heif.heif_image_handle_get_width(handle) ||
        height != heif.heif_image_handle_get_height(handle) || stride < width * channels ||
        !IsDecodableSize(uint64_t(width), uint64_t(height)))
        return std::nullopt;
    const ColourConversion conversion(colourOf(heif, handle), ColourLayout::Rgba);
    std::vector<uint8_t> rgba(size_t(width) * 4);
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = plane + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x, in += channels) {
            std::copy_n(in, 3, &rgba[size_t(x) * 4]);
            rgba[size_t(x) * 4 + 3] = alpha ? in[3] : 255;
        }
        conversion.convertRow(rgba.data(), width);
        RgbaRowOver(rgba.data(), width, background, pixels.data());
        row(pixels.data());
    }
    return ImageSize{width, height};
}

// The image of the handle as the goal asks: whole, or its rows added into the thumbnail as they
// are converted, so that no picture of ours is held beside libheif's.
std::optional<Bitmap> decodeHandle(const HeifFunctions& heif, const heif_image_handle* handle,
                                   const DecodeGoal& goal)
{
    const int width = heif.heif_image_handle_get_width(handle);
    const int height = heif.heif_image_handle_get_height(handle);
    if (goal.thumbnail() && (width != goal.width || height != goal.height)) {
        RowThumbnail thumbnail(width, height, goal.width, goal.height);
        if (!decodeRows(heif, handle, goal.background,
                        [&](const uint32_t* pixels) { thumbnail.addRow(pixels); }))
            return std::nullopt;
        return thumbnail.take();
    }
    Bitmap picture{width, height, {}};
    picture.pixels.reserve(size_t(width) * size_t(height));
    if (!decodeRows(heif, handle, goal.background, [&](const uint32_t* pixels) {
            picture.pixels.insert(picture.pixels.end(), pixels, pixels + width);
        }))
        return std::nullopt;
    return picture;
}

}  // namespace

std::optional<ImageSize> ProbeHeif(std::span<const uint8_t> data)
{
    const std::optional<Handles> h = open(data);
    if (!h)
        return std::nullopt;
    const HeifFunctions& heif = *h->heif;
    ImageSize size{heif.heif_image_handle_get_width(h->primary.get()),
                   heif.heif_image_handle_get_height(h->primary.get())};
    size.decodeBytes = decodeBytesOf(heif, h->primary.get());
    for (const Handle& thumbnail : thumbnailsOf(*h)) {
        const int width = heif.heif_image_handle_get_width(thumbnail.get());
        const int height = heif.heif_image_handle_get_height(thumbnail.get());
        if (uint64_t(width) * uint64_t(height) >
            uint64_t(size.thumbnailWidth) * uint64_t(size.thumbnailHeight)) {
            size.thumbnailWidth = width;
            size.thumbnailHeight = height;
            size.thumbnailDecodeBytes = decodeBytesOf(heif, thumbnail.get());
        }
    }
    return size;
}

namespace {

std::optional<Bitmap> decode(const std::optional<Handles>& h, const DecodeGoal& goal)
{
    if (!h)
        return std::nullopt;
    if (goal.thumbnail()) {
        if (const Handle thumbnail = storedThumbnail(*h, goal)) {
            std::optional<Bitmap> small = decodeHandle(*h->heif, thumbnail.get(), goal);
            if (small)
                return FinishDecode(std::move(*small), goal);
        }
    }
    std::optional<Bitmap> picture = decodeHandle(*h->heif, h->primary.get(), goal);
    if (!picture)
        return std::nullopt;
    return FinishDecode(std::move(*picture), goal);
}

}  // namespace

std::optional<Bitmap> DecodeHeif(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    return decode(open(data), goal);
}

std::optional<Bitmap> DecodeHeifFile(int fd, uint64_t size, const DecodeGoal& goal)
{
    return decode(open({}, std::make_unique<FileReader>(FileReader{fd, size, 0})), goal);
}
