// A picture file is decoded at its first drawing and kept for the drawings after it, of other
// monitors or parts, while the source lives.

#include "platform/image/picture_source.h"

#include "platform/image/picture_file.h"
#include "platform/image/placed_picture.h"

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

bool PictureSource::draw(int64_t placedWidth, int64_t placedHeight, const PixelRect& part,
                         uint32_t* target, size_t stride) const
{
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

bool PictureSource::readable() const
{
    return pixels() != nullptr;
}
