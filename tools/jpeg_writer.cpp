// JPEG files through TurboJPEG's compressor.

#include "tools/jpeg_writer.h"

#include <turbojpeg.h>

#include <fstream>

// Compresses a picture in memory with TurboJPEG and can write the result to a file. EncodeJpeg
// first checks the pixel count against the size, because the library reads the rows through a bare
// pointer.
std::optional<std::vector<uint8_t>> EncodeJpeg(const Bitmap& picture, int quality)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        return std::nullopt;
    tjhandle handle = tjInitCompress();
    if (!handle)
        return std::nullopt;
    // Null with length 0 leaves the allocation to the library; the bytes are copied out before
    // tjFree releases them.
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    // Words 0xXXRRGGBB lie in memory as blue, green, red, unused.
    const int result = tjCompress2(
        handle, reinterpret_cast<const unsigned char*>(picture.pixels.data()), picture.width,
        picture.width * 4, picture.height, TJPF_BGRX, &jpeg, &length, TJSAMP_420, quality, 0);
    std::optional<std::vector<uint8_t>> bytes;
    if (result == 0)
        bytes.emplace(jpeg, jpeg + length);
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

// Encoding comes first, so a refused picture leaves an existing file untouched. The final flush
// brings out buffered write errors, and a failed open shows there too.
bool WriteJpeg(const Bitmap& picture, int quality, const std::string& path)
{
    const std::optional<std::vector<uint8_t>> bytes = EncodeJpeg(picture, quality);
    if (!bytes)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    return bool(out.flush());
}
