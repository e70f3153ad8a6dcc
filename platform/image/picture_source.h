#pragma once
// What a placement draws from: pixels in memory, or a picture file whose headers were read and
// whose pixels are decoded only when a drawing asks for them. No window system here.

#include "platform/image/bitmap.h"
#include "platform/image/picture_file.h"
#include "platform/image/placement.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Used by one thread at a time.
class PictureSource {
public:
    // Pixels made in memory, drawn as they are; they must outlive the source.
    PictureSource(const Bitmap& pixels);  // NOLINT(google-explicit-constructor): a bitmap is one
    // A file of any format the program reads, transparent parts over the background
    // (0xFFRRGGBB); nothing for a file no decoder reads or a picture beyond the limit.
    static std::optional<PictureSource> OfFile(const std::string& linuxPath, uint32_t background);

    PictureSource(PictureSource&&) = default;
    PictureSource& operator=(PictureSource&&) = default;

    int width() const { return info_.width; }  // pixels, as shown
    int height() const { return info_.height; }

    // `part` of the picture placed at placedWidth x placedHeight, as DrawPlacedPicture draws it,
    // a file decoded no further than that part needs (LoadImagePart); nothing where the file
    // cannot be decoded or the part lies outside the placed picture.
    std::optional<Bitmap> part(int64_t placedWidth, int64_t placedHeight,
                               const PixelRect& part) const;
    // The same drawn into target, row after row, stride pixels apart; false, drawing nothing,
    // where the file cannot be decoded.
    bool draw(int64_t placedWidth, int64_t placedHeight, const PixelRect& part, uint32_t* target,
              size_t stride) const;
    // The picture at its own size; nothing where the file cannot be decoded.
    std::optional<Bitmap> whole() const;
    // Whether the pixels can be read, for those that hand the file over without drawing it.
    bool readable() const;

private:
    PictureSource() = default;

    const Bitmap* inMemory_ = nullptr;
    std::string linuxPath_;
    uint32_t background_ = 0;
    ImageInfo info_;                // the file's headers; of pixels in memory, their size alone
    mutable bool decoded_ = false;  // a drawing or the check decoded the file
};
