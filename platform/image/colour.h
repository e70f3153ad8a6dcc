#pragma once
// Colours as a picture means them: what a file says of its colour space (an embedded ICC
// profile, the code points of H.273 that AVIF, HEIF and JPEG XL use, PNG's gamma and
// chromaticities) and the conversion of its rows to sRGB through LittleCMS. A picture that says
// nothing, or says sRGB, is not converted at all, so that the common case costs nothing.
// Private to platform/image/.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// What a file says of its colours; empty: sRGB.
struct ColourDescription {
    std::vector<uint8_t> icc;  // an embedded profile, which wins over everything below
    int primaries = 2;         // H.273 colour primaries (2: unspecified)
    int transfer = 2;          // H.273 transfer characteristics (2: unspecified)
    // PNG: a gAMA chunk's gamma times 100000 (0: none); a cHRM chunk's white point and red,
    // green, blue chromaticities, x and y each (all 0: none).
    uint32_t gamma = 0;
    double chromaticities[8] = {};
    bool srgb = false;  // a PNG sRGB chunk: the file says sRGB outright
};

// How the bytes of a row lie: red, green, blue, alpha; or the words 0xAARRGGBB as memory holds
// them on this little-endian machine (blue first).
enum class ColourLayout { Rgba, PixelWords };

// The conversion of a picture's rows to sRGB, made once a picture; none where the description
// is sRGB or unusable (a damaged profile, one not for RGB or grey, code points we do not know:
// those are shown as sRGB, as before). Alpha is left as it is. May be made and used on any
// thread; one conversion is used by one thread at a time.
class ColourConversion {
public:
    ColourConversion(const ColourDescription& description, ColourLayout layout);
    ~ColourConversion();
    ColourConversion(const ColourConversion&) = delete;
    ColourConversion& operator=(const ColourConversion&) = delete;

    bool converts() const { return transform_ != nullptr; }
    // width pixels of the layout, in place.
    void convertRow(uint8_t* row, int width) const;
    // width pixels 0xAARRGGBB, in place.
    void convertPixels(uint32_t* pixels, size_t count) const;

private:
    void* transform_ = nullptr;
};
