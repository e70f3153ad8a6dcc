#pragma once
// Pictures loaded from files of every format the program reads.

#include "platform/image/bitmap.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What shows through a picture's transparent parts in a thumbnail: the panel colour of the
// gallery's cells, on which the thumbnails stand (0xFFRRGGBB).
constexpr uint32_t kThumbnailBackground = 0xFFC0C0C0;

// How a picture is shown in an area not of its shape: stretched over all of it, or with its
// shape kept, fitted whole inside it and centred on the background.
enum class PictureShape { Stretched, Kept };

// What a stretching image control computes its picture at: its size in device pixels and the
// shape.
struct StretchTarget {
    int width = 0;
    int height = 0;
    PictureShape shape = PictureShape::Stretched;
};

// What a picture box computes its picture at, in device pixels: a picture at its own size is
// cut to the box, which shows no more of it; where the box shrinks larger pictures, one larger
// than the part of the box in its window's client area is fitted into that part instead
// (0 x 0: the box does not shrink). Transparent parts stand on the background (0xFFRRGGBB).
struct BoxTarget {
    int width = 0;
    int height = 0;
    int shrinkWidth = 0;
    int shrinkHeight = 0;
    uint32_t background = 0xFF000000;
};

// What a picture box shows of a picture: its pixels, from (left, top) of the box on; the box's
// back colour around them.
struct BoxPixels {
    Bitmap pixels;
    int left = 0;
    int top = 0;
};

// A picture loaded from a file holds the file's path and its checked headers, and reads the
// pixels only when a control shows them: whole for the natural size, or straight into the
// stretched size, so that a thumbnail never costs the whole picture. Pixels made in memory
// are held as they are; a picture drawn by code (the icon) is drawn again at the size a control
// shows it at. Copies share the pixels once decoded.
class Picture {
public:
    Picture() = default;
    explicit Picture(std::shared_ptr<const Bitmap> bitmap, std::string linuxPath = {});
    // Drawn by draw(width, height) at any size asked for, its natural size included.
    using Drawing = std::function<Bitmap(int width, int height)>;
    Picture(int width, int height, Drawing draw);

    bool isEmpty() const { return !source_; }
    int width() const;   // pixels
    int height() const;  // pixels
    // The pixels at natural size, decoded from the file on the first call (again when asked
    // over another background), transparent parts over background (0xFFRRGGBB); nullptr for
    // the empty picture and for a file that can no longer be decoded.
    const Bitmap* bitmap(uint32_t background = kThumbnailBackground) const;
    // The pixels averaged into width x height (both above 0), as StretchAverage does, read
    // from the file unless they are decoded already, or a drawn picture drawn at that size;
    // nothing for the empty picture and for a file that can no longer be decoded. Safe on any
    // thread for a picture from a file: it changes nothing the picture holds.
    std::optional<Bitmap> stretched(int width, int height,
                                    uint32_t background = kThumbnailBackground) const;
    // Pixels of width x height (both above 0) with the picture averaged as above into the
    // largest rectangle of its own shape that lies inside them (PlacePicture's Fit), centred
    // there on the background, which also shows through its transparent parts. Safe on any
    // thread as stretched is.
    std::optional<Bitmap> fitted(int width, int height,
                                 uint32_t background = kThumbnailBackground) const;
    // The pixels an image control of this target shows, stretched or fitted.
    std::optional<Bitmap> stretched(const StretchTarget& target) const;
    // The top-left width x height pixels (both above 0) of the picture at its own size, all of
    // it where it is smaller, over the background; read from the file unless its pixels are
    // held. Safe on any thread as stretched is.
    std::optional<Bitmap> topLeft(int width, int height, uint32_t background) const;
    // The pixels a picture box of this target shows, at the picture's own size or fitted.
    std::optional<BoxPixels> boxed(const BoxTarget& target) const;
    // What reading the pixels of a target from the file holds beside them while they are
    // decoded, as the file's headers tell (ThumbnailDecodeBytes); 0 where they are held or drawn.
    uint64_t decodeBytes(const StretchTarget& target) const;
    const std::string& linuxPath() const;

private:
    struct Source;
    explicit Picture(std::shared_ptr<Source> source);
    friend Picture LoadPicture(std::string_view dosPath);

    std::shared_ptr<Source> source_;
};

// Maps the DOS path and checks the picture's headers, whatever its name says of its format; an
// empty picture when the file is missing, unreadable, of no format the program reads, too
// large, or (a bitmap) shorter than its pixels. Without a path: the empty picture.
Picture LoadPicture(std::string_view dosPath);
Picture LoadPicture();

// The program's icon, 32 x 32 pixels in 16 colours (DrawProgramIcon of platform/icon.h), drawn
// once at that size and again at the device pixels of a finer screen (DrawWindowIcon).
Picture ProgramIcon();
