// A picture file is decoded afresh for each part a drawing asks for, at the least size that
// covers it (LoadImagePart), and nothing of it is kept between drawings.

#include "platform/image/picture_source.h"

#include "platform/image/picture_file.h"
#include "platform/image/placed_picture.h"

#include <algorithm>

// Serves a drawing from one of two sources, told apart by whether inMemory_ is set: pixels in
// memory go through the placed-picture functions, a file through the decoders with the info OfFile
// read from it. For a file, draw copies out what part returns. The drawing methods and readable
// share decoded_, so a successful drawing spares the later check a decode.
PictureSource::PictureSource(const Bitmap& pixels)
    : inMemory_(&pixels), info_{ImageFormat::Unknown, pixels.width, pixels.height}
{
}

std::optional<PictureSource> PictureSource::OfFile(const std::string& linuxPath,
                                                   uint32_t background)
{
    const std::optional<ImageInfo> info = ReadImageInfo(linuxPath);
    // A source made from a file thus starts with both sides at least one pixel.
    if (!info || info->width <= 0 || info->height <= 0)
        return std::nullopt;
    PictureSource source;
    source.linuxPath_ = linuxPath;
    source.background_ = background;
    source.info_ = *info;
    return source;
}

std::optional<Bitmap> PictureSource::part(int64_t placedWidth, int64_t placedHeight,
                                          const PixelRect& part) const
{
    if (inMemory_ != nullptr)
        return PlacedPart(*inMemory_, placedWidth, placedHeight, part);
    std::optional<Bitmap> drawn =
        LoadImagePart(linuxPath_, info_, placedWidth, placedHeight, part, background_);
    // A decode of another size counts as a failure: draw copies by the bitmap's own size, so a
    // larger one would write outside the part's rows and columns in target.
    if (drawn && (drawn->width != part.width || drawn->height != part.height))
        drawn.reset();
    // Once true it stays true, even if a later part fails.
    decoded_ = decoded_ || drawn.has_value();
    return drawn;
}

bool PictureSource::draw(int64_t placedWidth, int64_t placedHeight, const PixelRect& part,
                         uint32_t* target, size_t stride) const
{
    if (inMemory_ != nullptr) {
        DrawPlacedPicture(*inMemory_, placedWidth, placedHeight, part, target, stride);
        return true;
    }
    const std::optional<Bitmap> drawn = this->part(placedWidth, placedHeight, part);
    if (!drawn)
        return false;
    // Rows lie drawn->width apart in the bitmap but stride apart in target: with a width of 3 and
    // a stride of 10, row 2 goes from offset 6 to offset 20.
    for (int y = 0; y < drawn->height; ++y)
        std::copy_n(drawn->pixels.begin() + ptrdiff_t(y) * drawn->width, drawn->width,
                    target + size_t(y) * stride);
    return true;
}

std::optional<Bitmap> PictureSource::whole() const
{
    if (inMemory_ != nullptr)
        return *inMemory_;
    return LoadImageFile(linuxPath_, background_);
}

// The least decode there is, unless a drawing has decoded the file already.
bool PictureSource::readable() const
{
    if (inMemory_ != nullptr || decoded_)
        return true;
    // A failure is not remembered, so the next call tries the file again.
    decoded_ = LoadImageThumbnail(linuxPath_, 1, 1, background_).has_value();
    return decoded_;
}
