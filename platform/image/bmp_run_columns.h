#pragma once
// Rows of palette indexes, and run-length rows summed run by run without being drawn, added
// along the thumbnail's columns. Private to the bitmap code of platform/.

#include "platform/image/bmp_thumbnail_sums.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Rows of palette indexes added along the columns' spans. Each palette entry holds its blue,
// green and red in 21-bit fields of one word, so that a word adds up 8224 pixels before a
// field could run into the next; the words go into the column sums before that.
class PackedColumns {
public:
    PackedColumns(const std::array<uint32_t, 256>& palette, const ColumnSums& sums);

    void addIndexes(const uint8_t* indexes, ColumnSums& sums);

    // rows rows whose every pixel has the palette's first colour, in one step.
    void addFirstColour(ColumnSums& sums, int rows);

    // Run-length rows summed run by run need each source pixel's column; that holds where
    // every pixel belongs to one column, i.e. the picture is at least as wide as its target.
    bool takesRuns(const ColumnSums& sums, int sourceWidth) const;

    // A run-length row is summed without drawing it. What the walk knows of a row is its
    // sum from the left edge up to where the commands stand, and a column's sum is the
    // difference of that sum at the column's two edges. So a command only sets the sum at
    // the edges it reaches, as far as it goes: an edge it stops short of is set again by
    // whatever comes later, and the pixels nothing draws add nothing. No sum is read back
    // from memory command by command, so one command never waits on the last one's store.
    // Literal pixels go into one stream a row, summed once at its end; an edge holds the
    // runs' sum and its place in that stream. The palette is taken less its first colour, so
    // that the pixels no command draws (index 0) add nothing, and the first colour goes into
    // every pixel of the row once, at its end. The differences wrap where the first colour
    // is the brighter; the sum of a row comes out exact all the same.
    //
    // Where the processor has AVX2, an RLE4 row is drawn instead, an index a byte, and
    // summed when it ends (prepareNibbleRows).
    void prepareRuns(const ColumnSums& sums, int sourceWidth, bool nibbles);

    // count pixels of one index from x, or in RLE4 alternating between the high and the low
    // nibble of value, high first.
    void addRun(int x, int count, uint8_t value);

    // count literal pixels from x. bytes holds kLiteralReadable bytes, so that the pixels
    // are copied in pieces of one size.
    void addLiteral(int x, const uint8_t* bytes, int count);

    // The plain runs and literals of a row from bytes + at on, while at <= last, up to any
    // other command; gives where they end. x is where the row stands, and the row must
    // have a pixel drawn already. bytes must hold a code and kLiteralReadable bytes from
    // every such at. Each command is taken as a run and as a literal, the one it is not
    // left empty, so that no branch tells them apart: which they are follows no pattern
    // a processor could predict.
    uint64_t plainCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x);

    // Each column gets the difference of the sums at its edges, and every pixel of the row
    // the first colour (when the words are flushed).
    void finishRunRow(ColumnSums& sums);

    // The run-length rows' first colour goes in here, once for all the rows since the last.
    void flush(ColumnSums& sums);

private:
    static constexpr int kFieldBits = kNibbleFieldBits;
    static constexpr uint64_t kFieldMask = (uint64_t(1) << kFieldBits) - 1;
    static constexpr uint32_t kPixelsPerWord = uint32_t(kFieldMask / 255);

    static uint64_t pack(uint32_t colour);

    static void addUnpacked(uint64_t word, uint64_t times, ChannelSums& sums);

    uint64_t spanWord(const uint8_t* indexes, int begin, int end) const;

    void rowDone(ColumnSums& sums);

    void addWide(const uint8_t* indexes, ColumnSums& sums);

    // Literals are copied this many pixels at a time.
    static constexpr int kPiece = 64;
    // The literals' stream keeps its running sum every this many bytes.
    static constexpr int kPrefixStep = 2;
    // Edges kept past the last column: the one right of the row's end and the two after it.
    static constexpr size_t kEdgesPast = 3;
    static constexpr int kLongestCommand = 255;

    // Two words: the colours of a run (see upTo), or the sums at an edge: the runs' sum and
    // the place in the stream. The runs' colours come first, by the code's second byte, and
    // from kLiteral on those of a literal taken as a run (none); the edges' sums follow.
    // One array for both costs the walk one register for a pointer, not two.
    struct Slot {
        uint64_t first = 0;
        uint64_t second = 0;
    };
    static constexpr uint32_t kLiteral = 256;
    static constexpr size_t kEdgeSlots = 2 * kLiteral;

    static uint64_t upTo(const Slot& colours, uint32_t k);

    // For a pixel: where the sums of the first edge right of it lie (in bytes from the first
    // slot, so that no step scales it), how far that edge and the next lie, and the length
    // from which a command reaches a third edge or passes the row's end; all cut to the
    // longest command.
    struct EdgesAfter {
        uint32_t sums;
        uint8_t first;
        uint8_t second;
        uint8_t limit;
    };

    uint32_t edgeAt(int x) const;
    Slot& edgeSums(uint32_t edge);

    uint64_t streamPlace() const;

    void setEdges(uint32_t edge, int x, int count, const Slot& colours, uint64_t runSum,
                  uint64_t start, uint32_t literal);

    void reach(int x);

    // RLE8 and RLE4 rows summed by their edges, and RLE4 rows drawn.
    enum class Walk { kBytes, kNibbles, kDrawnNibbles };

    template <Walk kWalk>
    uint64_t plainCommandsOf(const uint8_t* bytes, uint64_t at, uint64_t last, int& x);

    template <bool kNibbles>
    uint64_t shortCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& xInOut);

    template <bool kNibbles>
    static void copyLiteral(const uint8_t* bytes, uint8_t* stream, int count);

    static void sumsBefore(const uint8_t* stream, int count, const uint64_t* words,
                           uint64_t* prefix);

    static uint64_t sumAt(const uint8_t* stream, const uint64_t* prefix, const uint64_t* words,
                          uint64_t place);

    template <bool kNibbles>
    void finishColumns(size_t count);

    void prepareNibbleRows(const ColumnSums& sums);

    void clearTo(int x);

    void drawRun(int x, int count, uint8_t value);

    void drawLiteral(int x, const uint8_t* bytes, int count);

    uint64_t drawnShortCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x);

    void finishNibbleRow(ColumnSums& sums);

    void sumNibbleRows(int rowCount, ColumnSums& sums);

    // RLE4: the summing tables, the row being drawn with room for a piece past its end and the
    // rows drawn before it, the first rowsPending_ of them not summed yet, and the pattern rows
    // of the 256 code bytes (16 KiB).
    std::unique_ptr<NibbleTables> nibbleTables_;
    std::vector<uint8_t> nibbleRow_;
    std::array<std::vector<uint8_t>, kNibbleRowsAtOnce> nibbleRows_;
    int rowsPending_ = 0;
    std::vector<uint8_t> patterns_;
    NibbleRowWays nibbleWays_;
    bool drawn_ = false;

    std::array<uint64_t, 256> palette_{};
    std::vector<uint64_t> words_;
    // For run-length rows: the palette less its first colour; the runs' colours and the
    // edges' sums; per pixel the edges right of it, and where each edge lies (a column's
    // end); the first colour over each column's span of a row; the row's literal pixels in
    // one stream, with their sums before every second byte; the runs' sum, the stream's
    // bytes and the pixel reached so far.
    std::vector<uint64_t> lessFirst_;
    std::vector<uint64_t> highs_;  // RLE4: a byte's high nibble's colour
    std::vector<uint64_t> pairs_;  // RLE4: both of a byte's colours
    std::vector<Slot> slots_;
    std::vector<EdgesAfter> edgesAfter_;
    std::vector<int> edges_;
    std::vector<uint64_t> firstColourRow_;
    std::vector<uint8_t> stream_;
    std::vector<uint64_t> prefix_;
    uint64_t runSum_ = 0;
    int streamBytes_ = 0;
    int reached_ = 0;
    int width_ = 0;
    bool nibbles_ = false;
    uint32_t rowsPerWord_ = 1;
    uint32_t wordRows_ = 0;
    uint32_t runRows_ = 0;  // of the rows in words_, those summed run by run
    bool wide_ = false;
};
