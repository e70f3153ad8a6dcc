#pragma once
// Pictures of every format the program reads, decoded from memory or from a file. Each entry
// point holds no state between calls and touches no window, so that thumbnails may be decoded
// on any thread. Pixels come out opaque, 0xFFRRGGBB: a picture with an alpha channel is drawn
// over the background colour given (0xFFRRGGBB).

#include "platform/image/bitmap.h"
#include "platform/image/formats.h"
#include "platform/image/placement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct ImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;  // as shown: a JPEG turned by its orientation tag has its sides swapped
    int height = 0;
    // What decoding it into a thumbnail holds beside the thumbnail, as the headers tell: the
    // library's frames and state, and the file where it is read whole; 0 for pictures whose rows
    // are decoded as they are read (bitmaps, most JPEG, PNG and GIF files).
    uint64_t decodeBytes = 0;
    // The largest thumbnail the file holds of its own (a HEIC's), and what decoding that holds.
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
    uint64_t thumbnailDecodeBytes = 0;
};

// What decoding the picture into targetWidth x targetHeight holds beside the result: the file's
// own thumbnail where it covers the target both ways, else the picture.
uint64_t ThumbnailDecodeBytes(const ImageInfo& info, int targetWidth, int targetHeight);

// The format and size from the headers alone; nothing for a file no decoder reads or a picture
// beyond kMaxBitmapBytes. No pixel is decoded.
std::optional<ImageInfo> ProbeImage(std::span<const uint8_t> data);
std::optional<ImageInfo> ReadImageInfo(const std::string& linuxPath);

// The whole picture at its natural size.
std::optional<Bitmap> DecodeImage(std::span<const uint8_t> data, uint32_t background);
std::optional<Bitmap> LoadImageFile(const std::string& linuxPath, uint32_t background);

// The picture averaged into targetWidth x targetHeight, as StretchAverage does, through each
// library's reduced decode where it has one (JPEG's scaled IDCT, WebP's scaled decode, SVG drawn
// at that size); bitmaps and PNG rows are added up as they are decoded. Windows bitmaps give
// exactly StretchAverage of DecodeImage, as do PNG, GIF, TIFF, JPEG XL and AVIF.
std::optional<Bitmap> DecodeImageThumbnail(std::span<const uint8_t> data, int targetWidth,
                                           int targetHeight, uint32_t background);
std::optional<Bitmap> LoadImageThumbnail(const std::string& linuxPath, int targetWidth,
                                         int targetHeight, uint32_t background);

// The part of the picture averaged into placedWidth x placedHeight (its own size, or any other)
// that `part` covers, as StretchAverage of the whole picture would give it there: what a
// monitor or a picture box shows of it. No more of the picture is decoded, and none of it held,
// than the format allows: JPEG at the least scale of its IDCT that covers the placed size and
// of that only the rows and columns the part reads; PNG, GIF, JPEG XL and AVIF rows added into
// the part's sums as they come; a bitmap at its own size only the part's rows; WebP cropped by
// its library to what the part reads, rescaled straight to the part where placed smaller; SVG
// drawn at the placed size, the part alone; HEIF and TIFF at the placed size where that is not
// much larger than the part, else whole. Nothing where the file cannot be decoded or the part
// lies outside the placed picture. info is what ReadImageInfo gave for the file, so that its
// headers are not read again for each part.
std::optional<Bitmap> LoadImagePart(const std::string& linuxPath, const ImageInfo& info,
                                    int64_t placedWidth, int64_t placedHeight,
                                    const PixelRect& part, uint32_t background);
