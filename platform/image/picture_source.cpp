// A picture file is decoded at its first drawing and kept for the drawings after it, of other
// monitors or parts, while the source lives: at the placed size where that is not much larger
// than the part drawn, else whole.

#include "platform/image/picture_source.h"

#include "platform/image/bmp_format.h"
#include "platform/image/picture_file.h"
#include "platform/image/placed_picture.h"

#include <algorithm>

namespace {

// A placed picture up to this many times the part drawn is decoded at its placed size; a
// larger one (a panorama filled on a tall monitor) whole.
constexpr uint64_t kPlacedPerPart = 4;

bool worthPlacing(int64_t placedWidth, int64_t placedHeight, const PixelRect& part)
{
    if (placedWidth <= 0 || placedHeight <= 0 || placedWidth > INT32_MAX ||
        placedHeight > INT32_MAX)
        return false;
    const unsigned __int128 placed = (unsigned __int128)(placedWidth)*uint64_t(placedHeight);
    const unsigned __int128 shown = (unsigned __int128)(part.width) * uint64_t(part.height);
    return placed * 4 <= kMaxBitmapBytes && placed <= shown * kPlacedPerPart;
}

void copyPart(const Bitmap& picture, const PixelRect& part, uint32_t* target, size_t stride)
{
    for (int64_t y = 0; y < part.height; ++y) {
        const uint32_t* row =
            &picture.pixels[size_t(part.top + y) * size_t(picture.width) + size_t(part.left)];
        std::copy(row, row + part.width, target + size_t(y) * stride);
    }
}

}  // namespace

PictureSource::PictureSource(const Bitmap& pixels)
    : inMemory_(&pixels), width_(pixels.width), height_(pixels.height)
{
}

std::optional<PictureSource> PictureSource::OfFile(const std::string& linuxPath,
                                                   uint32_t background)
{
    const std::optional<ImageInfo> info = ReadImageInfo(linuxPath);
    if (!info || info->width <= 0 || info->height <= 0)
        return std::nullopt;
    PictureSource source;
    source.linuxPath_ = linuxPath;
    source.background_ = background;
    source.width_ = info->width;
    source.height_ = info->height;
    return source;
}

// The pixels in memory, or the file's, decoded once.
const Bitmap* PictureSource::pixels() const
{
    if (inMemory_ != nullptr)
        return inMemory_;
    if (!decoded_ && !undecodable_) {
        decoded_ = LoadImageFile(linuxPath_, background_);
        undecodable_ = !decoded_ || decoded_->width != width_ || decoded_->height != height_;
        if (undecodable_)
            decoded_.reset();
    }
    return decoded_ ? &*decoded_ : nullptr;
}

// The file averaged into the placed size, kept for the next drawing of that size.
const Bitmap* PictureSource::placedPixels(int64_t placedWidth, int64_t placedHeight) const
{
    if (placed_ && placed_->width == placedWidth && placed_->height == placedHeight)
        return &*placed_;
    placed_.reset();
    if (!undecodable_)
        placed_ = LoadImageThumbnail(linuxPath_, int(placedWidth), int(placedHeight), background_);
    if (placed_ && (placed_->width != placedWidth || placed_->height != placedHeight))
        placed_.reset();
    undecodable_ = undecodable_ || !placed_;
    return placed_ ? &*placed_ : nullptr;
}

bool PictureSource::draw(int64_t placedWidth, int64_t placedHeight, const PixelRect& part,
                         uint32_t* target, size_t stride) const
{
    const bool natural = placedWidth == width_ && placedHeight == height_;
    if (inMemory_ == nullptr && !natural && !decoded_ &&
        worthPlacing(placedWidth, placedHeight, part)) {
        const Bitmap* placed = placedPixels(placedWidth, placedHeight);
        if (placed == nullptr)
            return false;
        if (part.width > 0 && part.height > 0 && part.left >= 0 && part.top >= 0 &&
            part.left + part.width <= placedWidth && part.top + part.height <= placedHeight)
            copyPart(*placed, part, target, stride);
        return true;
    }
    const Bitmap* picture = pixels();
    if (picture == nullptr)
        return false;
    DrawPlacedPicture(*picture, placedWidth, placedHeight, part, target, stride);
    return true;
}

std::optional<Bitmap> PictureSource::whole() const
{
    const Bitmap* picture = pixels();
    return picture ? std::optional(*picture) : std::nullopt;
}

// The least decode there is, unless a drawing has decoded the file already.
bool PictureSource::readable() const
{
    if (inMemory_ != nullptr || decoded_ || placed_)
        return true;
    if (!undecodable_)
        undecodable_ = !LoadImageThumbnail(linuxPath_, 1, 1, background_);
    return !undecodable_;
}
