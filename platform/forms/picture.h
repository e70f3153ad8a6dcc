#pragma once
// Pictures loaded from Windows bitmap files.

#include <memory>
#include <string>
#include <string_view>

struct Bitmap;

class Picture {
public:
    Picture() = default;
    explicit Picture(std::shared_ptr<const Bitmap> bitmap, std::string linuxPath = {});

    bool isEmpty() const { return !bitmap_; }
    int width() const;   // pixels
    int height() const;  // pixels
    const Bitmap* bitmap() const { return bitmap_.get(); }
    const std::string& linuxPath() const { return linuxPath_; }

private:
    std::shared_ptr<const Bitmap> bitmap_;
    std::string linuxPath_;
};

// Maps the DOS path and decodes the bitmap; an empty picture when the file is missing,
// unreadable, not a Windows bitmap or too large. Without a path: the empty picture.
Picture LoadPicture(std::string_view dosPath);
Picture LoadPicture();

// The program's icon, 32 x 32 pixels in 16 colours.
Picture ProgramIcon();
