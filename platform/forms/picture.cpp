// Pictures: a decoded bitmap shared by every control that shows it, and the loader that maps
// a DOS path and decodes the file.

#include "platform/forms/picture.h"

#include "platform/bitmap.h"
#include "platform/dospath.h"

#include <utility>

// Holds a decoded bitmap and the file it came from.
Picture::Picture(std::shared_ptr<const Bitmap> bitmap, std::string linuxPath)
    : bitmap_(std::move(bitmap)), linuxPath_(std::move(linuxPath))
{
}

// Width in pixels; 0 for the empty picture.
int Picture::width() const { return bitmap_ ? bitmap_->width : 0; }

// Height in pixels; 0 for the empty picture.
int Picture::height() const { return bitmap_ ? bitmap_->height : 0; }

// Loads the bitmap a DOS path names.
Picture LoadPicture(std::string_view dosPath)
{
    if (dosPath.empty())
        return {};
    std::optional<std::string> linuxPath = ToLinuxPath(dosPath);
    if (!linuxPath)
        return {};
    std::optional<Bitmap> bitmap = LoadBmpFile(*linuxPath);
    if (!bitmap)
        return {};
    return Picture(std::make_shared<const Bitmap>(std::move(*bitmap)), std::move(*linuxPath));
}

// The empty picture, for clearing a control.
Picture LoadPicture() { return {}; }
