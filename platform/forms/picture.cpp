// Pictures: a picture file whose headers were checked, decoded when a control needs it, or
// pixels made in memory; the loader that maps a DOS path, and the program's icon.

#include "platform/forms/picture.h"

#include "platform/image/picture_file.h"
#include "platform/image/placed_picture.h"
#include "platform/image/placement.h"
#include "platform/dospath.h"
#include "platform/icon.h"

#include <algorithm>
#include <utility>
#include <vector>

struct Picture::Source {
    std::string linuxPath;
    int width = 0;
    int height = 0;
    std::shared_ptr<const Bitmap> bitmap;  // made in memory, or decoded from the file once
    Drawing draw;                          // for a picture drawn at any size
    uint32_t background = 0;               // what the decoded pixels were drawn over
    // Decoded again over other backgrounds. Pixels once handed out stay while the picture
    // lives: a control may show them without a copy.
    std::vector<std::pair<uint32_t, std::shared_ptr<const Bitmap>>> overOthers;
    bool fromFile = false;
    ImageInfo info;            // the file's headers
    bool undecodable = false;  // the file failed once and is not read again
};

namespace {

const std::string kNoPath;

// The area of the background with the picture's pixels at (left, top); the picture lies inside.
Bitmap onBackground(const Bitmap& picture, int width, int height, int left, int top,
                    uint32_t background)
{
    Bitmap area{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), background)};
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.pixels.begin() + ptrdiff_t(y) * picture.width, picture.width,
                    area.pixels.begin() + (ptrdiff_t(top) + y) * width + left);
    return area;
}

}  // namespace

// Holds pixels made in memory; a null bitmap gives the empty picture.
Picture::Picture(std::shared_ptr<const Bitmap> bitmap, std::string linuxPath)
{
    if (!bitmap)
        return;
    source_ = std::make_shared<Source>();
    source_->linuxPath = std::move(linuxPath);
    source_->width = bitmap->width;
    source_->height = bitmap->height;
    source_->bitmap = std::move(bitmap);
}

// Draws the natural size once; other sizes are drawn when asked for.
Picture::Picture(int width, int height, Drawing draw)
{
    if (width < 1 || height < 1 || !draw)
        return;
    source_ = std::make_shared<Source>();
    source_->width = width;
    source_->height = height;
    source_->bitmap = std::make_shared<const Bitmap>(draw(width, height));
    source_->draw = std::move(draw);
}

// Holds a checked file.
Picture::Picture(std::shared_ptr<Source> source) : source_(std::move(source))
{
}

// Width in pixels; 0 for the empty picture.
int Picture::width() const
{
    return source_ ? source_->width : 0;
}

// Height in pixels; 0 for the empty picture.
int Picture::height() const
{
    return source_ ? source_->height : 0;
}

// The file or the picture's origin; empty for the empty picture and pixels made in memory.
const std::string& Picture::linuxPath() const
{
    return source_ ? source_->linuxPath : kNoPath;
}

// Decodes the whole file the first time natural-size pixels are asked for, and once more for
// each other background.
const Bitmap* Picture::bitmap(uint32_t background) const
{
    if (!source_)
        return nullptr;
    Source& source = *source_;
    if (!source.fromFile || (source.bitmap && source.background == background))
        return source.bitmap.get();
    for (const auto& [over, pixels] : source.overOthers)
        if (over == background)
            return pixels.get();
    if (source.undecodable)
        return nullptr;
    std::optional<Bitmap> decoded = LoadImageFile(source.linuxPath, background);
    if (!decoded) {
        source.undecodable = true;
        return nullptr;
    }
    auto pixels = std::make_shared<const Bitmap>(std::move(*decoded));
    if (!source.bitmap) {
        source.bitmap = std::move(pixels);
        source.background = background;
        return source.bitmap.get();
    }
    source.overOthers.emplace_back(background, std::move(pixels));
    return source.overOthers.back().second.get();
}

// Pixels held are stretched; a file is read straight into the stretched size, a drawing drawn
// at it.
std::optional<Bitmap> Picture::stretched(int width, int height, uint32_t background) const
{
    if (!source_ || source_->undecodable)
        return std::nullopt;
    if (source_->draw)
        return source_->draw(width, height);
    if (source_->bitmap && (!source_->fromFile || source_->background == background))
        return StretchAverage(*source_->bitmap, width, height);
    return LoadImageThumbnail(source_->linuxPath, width, height, background);
}

// Only the fitted rectangle is computed from the file, straight into its size.
std::optional<Bitmap> Picture::fitted(int width, int height, uint32_t background) const
{
    const PixelRect place =
        PlacePicture(this->width(), this->height(), width, height, Placement::Fit);
    if (place.width <= 0 || place.height <= 0)
        return std::nullopt;
    const std::optional<Bitmap> inside = stretched(int(place.width), int(place.height), background);
    if (!inside || inside->width != place.width || inside->height != place.height)
        return std::nullopt;
    return onBackground(*inside, width, height, int(place.left), int(place.top), background);
}

std::optional<Bitmap> Picture::stretched(const StretchTarget& target) const
{
    if (target.shape == PictureShape::Kept)
        return fitted(target.width, target.height);
    return stretched(target.width, target.height);
}

// Pixels held are cut; of a file only the part is decoded.
std::optional<Bitmap> Picture::topLeft(int width, int height, uint32_t background) const
{
    if (!source_ || source_->undecodable || width <= 0 || height <= 0)
        return std::nullopt;
    const int cutWidth = std::min(width, this->width());
    const int cutHeight = std::min(height, this->height());
    const PixelRect part{0, 0, cutWidth, cutHeight};
    if (source_->bitmap && (!source_->fromFile || source_->background == background))
        return PlacedPart(*source_->bitmap, source_->bitmap->width, source_->bitmap->height, part);
    return LoadImagePart(source_->linuxPath, source_->info, this->width(), this->height(), part,
                         background);
}

// A fitted picture is made at its fitted size alone: the box's back colour shows around it.
std::optional<BoxPixels> Picture::boxed(const BoxTarget& target) const
{
    const bool shrinks = target.shrinkWidth > 0 && target.shrinkHeight > 0;
    if (!shrinks || (width() <= target.shrinkWidth && height() <= target.shrinkHeight)) {
        std::optional<Bitmap> pixels = topLeft(target.width, target.height, target.background);
        return pixels ? std::optional(BoxPixels{std::move(*pixels)}) : std::nullopt;
    }
    const PixelRect place =
        PlacePicture(width(), height(), target.shrinkWidth, target.shrinkHeight, Placement::Fit);
    if (place.width <= 0 || place.height <= 0)
        return std::nullopt;
    std::optional<Bitmap> inside =
        stretched(int(place.width), int(place.height), target.background);
    if (!inside || inside->width != place.width || inside->height != place.height)
        return std::nullopt;
    return BoxPixels{std::move(*inside), int(place.left), int(place.top)};
}

uint64_t Picture::decodeBytes(const StretchTarget& target) const
{
    if (!source_ || !source_->fromFile || source_->undecodable || source_->bitmap)
        return 0;
    return ThumbnailDecodeBytes(source_->info, target.width, target.height);
}

// Maps a DOS path and checks the file's headers; the pixels wait for a control.
Picture LoadPicture(std::string_view dosPath)
{
    if (dosPath.empty())
        return {};
    std::optional<std::string> linuxPath = ToLinuxPath(dosPath);
    if (!linuxPath)
        return {};
    const std::optional<ImageInfo> info = ReadImageInfo(*linuxPath);
    if (!info)
        return {};
    auto source = std::make_shared<Picture::Source>();
    source->linuxPath = std::move(*linuxPath);
    source->width = info->width;
    source->height = info->height;
    source->fromFile = true;
    source->info = *info;
    return Picture(std::move(source));
}

// The empty picture, for clearing a control.
Picture LoadPicture()
{
    return {};
}

// The window icon, drawn once at its own size and shared by every window. Asked for another
// shape than a square, the icon drawn on the larger side is averaged into it.
Picture ProgramIcon()
{
    static const Picture icon(kProgramIconSize, kProgramIconSize, [](int width, int height) {
        const Bitmap square = DrawWindowIcon(std::max(width, height));
        return width == height ? square : StretchAverage(square, width, height);
    });
    return icon;
}
