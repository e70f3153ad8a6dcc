#pragma once
// Rows of blue, green and red bytes added up down the thumbnail's columns through 16-bit lanes,
// one a byte of a row. Private to the bitmap code of platform/.

#include "platform/image/bmp_thumbnail_sums.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Where blue, green and red lie among the bytes of one pixel.
struct ByteOrder {
    int bytesPerPixel;
    int blue;
    int green;
    int red;
};

constexpr ByteOrder kBgr24{3, 0, 1, 2};
constexpr ByteOrder kBgrx32{4, 0, 1, 2};
// A pixel word 0xFFRRGGBB as memory holds it.
constexpr ByteOrder kPixelWord =
    std::endian::native == std::endian::little ? ByteOrder{4, 0, 1, 2} : ByteOrder{4, 3, 2, 1};

// Rows of pixel bytes added up down the columns. A 16-bit lane holds 257 rows of 255 before
// it could wrap, so the lanes go into the column sums at that count at the latest.
//
// Rows that come several at a time (blue, green, red files) are added a strip of columns at a
// time: every row of the strip into lanes of some 12 KiB at most (more only for one column
// wider than a strip), which then go into the strip's column sums. So the lanes stay small
// whatever the picture's width, and each page worker holds a strip's lanes, not a whole row's. Rows that come one at a time (the formats converted
// first) keep lanes as long as a row, which go into the sums once per target row; rows too
// long for a bounded set of them are added straight into the column sums instead.
class ByteLanes {
public:
    ByteLanes(int sourceWidth, ByteOrder order, const ColumnSums& sums);

    // One row, into lanes as long as the row (made at the first such row).
    void add(const uint8_t* bytes, ColumnSums& sums);

    // Adds count rows that lie stride bytes apart, strip by strip, four rows at a time where
    // they can, each strip's lanes into its column sums at the end.
    void addRows(const uint8_t* bytes, size_t stride, int count, ColumnSums& sums);

    // Spreads the row-long lanes over the columns. Columns may share source pixels (a
    // picture narrower than its target), so the lanes are cleared only after all are read.
    void flush(ColumnSums& sums);

private:
    static constexpr uint32_t kRowsPerLane = 65535 / 255;
    static constexpr size_t kMaxLanes = size_t(1) << 20;
    // A strip's bytes of one row: its lanes (twice as many bytes) and four rows of it stay in
    // the core's first cache, and a row of 1920 pixels of 24 bits is one strip, summed in as
    // few passes as a row-long set of lanes takes. A strip holds one column at least, however
    // wide.
    static constexpr size_t kStripBytes = 6144;

    // The columns [first, end), whose source pixels lie in the bytes [begin, begin + bytes)
    // of a row.
    struct Strip {
        size_t first;
        size_t end;
        size_t begin;
        size_t bytes;
    };

    size_t byteOf(int pixel) const;

    void spill(const Strip& strip, ColumnSums& sums);

    template <typename Value>
    void addAcross(const Value* values, size_t first, size_t end, size_t offset,
                   ColumnSums& sums) const;

    template <int kBytesPerPixel, typename Sum, typename Value>
    void addAcrossPixels(const Value* values, size_t first, size_t end, size_t offset,
                         ColumnSums& sums) const;

    // 65537 lanes of 65535 still fit 32 bits.
    static constexpr int kWidestFor32BitSums = 65537;
    // Spans of up to 8 pixels are added a pixel at a time: a step of 16 lanes then costs
    // more in its masks and sums than the pixels' own additions (a page of 120 x 90 pictures
    // took a fifth less time so, of 808 x 520 a twentieth; of 1212 x 780, 12-pixel spans, a
    // twentieth more).
    static constexpr int kWidestSpanAddedByPixel = 8;

    ByteOrder order_;
    size_t rowBytes_;
    bool wideSteps_;  // the lanes of 3-byte pixels spread 16 a step
    std::vector<Strip> strips_;
    std::vector<uint16_t> stripLanes_;  // as many as the widest strip has bytes
    std::vector<uint16_t> lanes_;       // a row's, for rows that come one at a time
    uint32_t laneRows_ = 0;
};
