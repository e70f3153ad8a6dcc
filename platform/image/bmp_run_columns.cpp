// The palette and run-length column sums of the bitmap thumbnails.

#include "platform/image/bmp_run_columns.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// GCC would spread some sums over vector registers where they take longer than in plain ones.
#if defined(__GNUC__) && !defined(__clang__)
#define PLAIN_REGISTERS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define PLAIN_REGISTERS
#endif

}  // namespace

PackedColumns::PackedColumns(const std::array<uint32_t, 256>& palette, const ColumnSums& sums)
    : words_(sums.columns().size())
{
    for (size_t i = 0; i < palette.size(); ++i)
        palette_[i] = pack(palette[i]);
    const int widest = std::max(sums.widestSpan(), 1);
    rowsPerWord_ = std::max<uint32_t>(kPixelsPerWord / uint32_t(widest), 1);
    wide_ = uint32_t(widest) > kPixelsPerWord;
}

void PackedColumns::addIndexes(const uint8_t* indexes, ColumnSums& sums)
{
    sums.rowAdded();
    const std::vector<AverageSpan>& columns = sums.columns();
    thumbnailColumnSteps += columns.size();
    if (wide_) {
        addWide(indexes, sums);
        return;
    }
    for (size_t c = 0; c < columns.size(); ++c)
        words_[c] += spanWord(indexes, columns[c].begin, columns[c].end);
    rowDone(sums);
}

void PackedColumns::addFirstColour(ColumnSums& sums, int rows)
{
    sums.rowAdded(rows);
    const std::vector<AverageSpan>& columns = sums.columns();
    thumbnailColumnSteps += columns.size();
    for (size_t c = 0; c < columns.size(); ++c)
        addUnpacked(palette_[0], uint64_t(columns[c].end - columns[c].begin) * uint64_t(rows),
                    sums[c]);
}

bool PackedColumns::takesRuns(const ColumnSums& sums, int sourceWidth) const
{
    return !wide_ && sourceWidth >= int(sums.columns().size());
}

void PackedColumns::prepareRuns(const ColumnSums& sums, int sourceWidth, bool nibbles)
{
    const std::vector<AverageSpan>& columns = sums.columns();
    const size_t count = columns.size();
    nibbles_ = nibbles;
    width_ = sourceWidth;
    nibbleWays_ = nibbles ? ChooseNibbleRowWays() : NibbleRowWays{};
    drawn_ = nibbleWays_.draw != nullptr;
    if (drawn_) {
        prepareNibbleRows(sums);
        return;
    }
    lessFirst_.resize(palette_.size());
    for (size_t i = 0; i < palette_.size(); ++i)
        lessFirst_[i] = palette_[i] - palette_[0];
    if (nibbles) {
        highs_.resize(256);
        pairs_.resize(256);
    }
    // Past the last column, edges that nothing reaches.
    slots_.assign(kEdgeSlots + count + kEdgesPast, Slot{});
    for (size_t i = 0; i < 256; ++i) {
        if (nibbles) {
            highs_[i] = lessFirst_[i >> 4];
            pairs_[i] = lessFirst_[i >> 4] + lessFirst_[i & 15];
        }
        slots_[i] = nibbles ? Slot{lessFirst_[i >> 4], lessFirst_[i & 15] - lessFirst_[i >> 4]}
                            : Slot{lessFirst_[i], 0};
    }
    edges_.assign(count + kEdgesPast, std::numeric_limits<int>::max());
    firstColourRow_.resize(count);
    for (size_t c = 0; c < count; ++c) {
        edges_[c] = columns[c].end;
        firstColourRow_[c] = palette_[0] * uint64_t(columns[c].end - columns[c].begin);
    }
    // A command covers at most 255 pixels, so any distance from 255 on is as far.
    const auto upTo255 = [](int64_t distance) {
        return uint8_t(std::min<int64_t>(distance, kLongestCommand));
    };
    edgesAfter_.resize(size_t(sourceWidth) + 1);
    for (size_t c = 0, x = 0; x <= size_t(sourceWidth); ++x) {
        while (c < count && edges_[c] <= int(x))
            ++c;
        const int64_t at = int64_t(x);
        // A command from x shorter than limit reaches two edges at most and stays in the row.
        const int64_t limit = std::min<int64_t>(edges_[c + 2] - at, sourceWidth - at + 1);
        edgesAfter_[x] =
            EdgesAfter{uint32_t((kEdgeSlots + c) * sizeof(Slot)), upTo255(edges_[c] - at),
                       upTo255(edges_[c + 1] - at), upTo255(limit)};
    }
    stream_.assign(size_t(sourceWidth) + kLiteralReadable, 0);
    prefix_.assign(size_t(sourceWidth) / kPrefixStep + 3, 0);
}

void PackedColumns::addRun(int x, int count, uint8_t value)
{
    if (drawn_) {
        drawRun(x, count, value);
        return;
    }
    reach(x);
    const Slot colours = slots_[value];
    setEdges(edgeAt(x), x, count, colours, runSum_, streamPlace(), 0);
    runSum_ += upTo(colours, uint32_t(count));
    reached_ = x + count;
}

void PackedColumns::addLiteral(int x, const uint8_t* bytes, int count)
{
    if (drawn_) {
        drawLiteral(x, bytes, count);
        return;
    }
    reach(x);
    uint8_t* out = stream_.data() + streamBytes_;
    if (nibbles_) {
        copyLiteral<true>(bytes, out, count);
        out[count >> 1] = uint8_t(bytes[count >> 1] & 0xF0);
    } else {
        copyLiteral<false>(bytes, out, count);
    }
    setEdges(edgeAt(x), x, count, Slot{}, runSum_, streamPlace(), ~0);
    streamBytes_ += nibbles_ ? (count + 1) / 2 : count;
    reached_ = x + count;
}

uint64_t PackedColumns::plainCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x)
{
    if (drawn_)
        return plainCommandsOf<Walk::kDrawnNibbles>(bytes, at, last, x);
    return nibbles_ ? plainCommandsOf<Walk::kNibbles>(bytes, at, last, x)
                    : plainCommandsOf<Walk::kBytes>(bytes, at, last, x);
}

void PackedColumns::finishRunRow(ColumnSums& sums)
{
    if (drawn_) {
        finishNibbleRow(sums);
        return;
    }
    reach(width_);
    if (nibbles_)
        finishColumns<true>(sums.columns().size());
    else
        finishColumns<false>(sums.columns().size());
    runSum_ = 0;
    streamBytes_ = 0;
    reached_ = 0;
    ++runRows_;
    sums.rowAdded();
    rowDone(sums);
}

void PackedColumns::flush(ColumnSums& sums)
{
    if (rowsPending_ > 0) {
        sumNibbleRows(rowsPending_, sums);
        rowsPending_ = 0;
    }
    for (size_t c = 0; c < sums.columns().size(); ++c) {
        const uint64_t firstColour = runRows_ ? firstColourRow_[c] * runRows_ : 0;
        addUnpacked(words_[c] + firstColour, 1, sums[c]);
    }
    std::fill(words_.begin(), words_.end(), uint64_t(0));
    wordRows_ = 0;
    runRows_ = 0;
}

inline uint64_t PackedColumns::pack(uint32_t colour)
{
    return uint64_t(colour & 0xFF) | uint64_t((colour >> 8) & 0xFF) << kFieldBits |
        uint64_t((colour >> 16) & 0xFF) << (2 * kFieldBits);
}

inline void PackedColumns::addUnpacked(uint64_t word, uint64_t times, ChannelSums& sums)
{
    sums.blue += (word & kFieldMask) * times;
    sums.green += ((word >> kFieldBits) & kFieldMask) * times;
    sums.red += ((word >> (2 * kFieldBits)) & kFieldMask) * times;
}

// The packed sum of the pixels from begin to end, in four independent additions so that
// they overlap in the processor.
inline uint64_t PackedColumns::spanWord(const uint8_t* indexes, int begin, int end) const
{
    uint64_t words[4] = {0, 0, 0, 0};
    int x = begin;
    for (; x + 4 <= end; x += 4) {
        words[0] += palette_[indexes[x]];
        words[1] += palette_[indexes[x + 1]];
        words[2] += palette_[indexes[x + 2]];
        words[3] += palette_[indexes[x + 3]];
    }
    for (; x < end; ++x)
        words[0] += palette_[indexes[x]];
    return words[0] + words[1] + words[2] + words[3];
}

inline void PackedColumns::rowDone(ColumnSums& sums)
{
    if (++wordRows_ == rowsPerWord_)
        flush(sums);
}

// Spans wider than a word holds: each piece of a span goes into the sums at once.
inline void PackedColumns::addWide(const uint8_t* indexes, ColumnSums& sums)
{
    const std::vector<AverageSpan>& columns = sums.columns();
    for (size_t c = 0; c < columns.size(); ++c) {
        for (int x = columns[c].begin; x < columns[c].end;) {
            const int end = int(std::min<int64_t>(columns[c].end, int64_t(x) + kPixelsPerWord));
            addUnpacked(spanWord(indexes, x, end), 1, sums[c]);
            x = end;
        }
    }
}

// The packed sums of the first k pixels of a run of two alternating colours: the first
// on every pixel, and on every second one the change to the other (none in RLE8).
inline uint64_t PackedColumns::upTo(const Slot& colours, uint32_t k)
{
    return k * colours.first + (k >> 1) * colours.second;
}

inline uint32_t PackedColumns::edgeAt(int x) const
{
    return edgesAfter_[size_t(x)].sums / uint32_t(sizeof(Slot)) - uint32_t(kEdgeSlots);
}

inline PackedColumns::Slot& PackedColumns::edgeSums(uint32_t edge)
{
    return slots_[kEdgeSlots + edge];
}

// The place in the stream where the next literal starts, in pixels; in RLE4 the last
// half of an odd literal's last byte is cleared, so its place counts too.
inline uint64_t PackedColumns::streamPlace() const
{
    return uint64_t(nibbles_ ? 2 * streamBytes_ : streamBytes_);
}

// The edges from edge on that a command from x of count pixels reaches: the runs' sum
// there and the place in the stream, for a run (literal 0) or for a literal (literal
// all ones) whose pixels start at start.
inline void PackedColumns::setEdges(uint32_t edge, int x, int count, const Slot& colours,
                                    uint64_t runSum, uint64_t start, uint32_t literal)
{
    for (; edges_[edge] - x <= count; ++edge) {
        const uint32_t k = uint32_t(edges_[edge] - x);
        edgeSums(edge) = Slot{runSum + upTo(colours, k), start + (k & literal)};
    }
}

// The edges passed over since the last command (by a delta, or by the row's end) have
// the sums as they stand.
inline void PackedColumns::reach(int x)
{
    for (uint32_t edge = edgeAt(reached_); edges_[edge] <= x; ++edge)
        edgeSums(edge) = Slot{runSum_, streamPlace()};
}

// The commands that reach a third edge or pass the row's end (for drawn rows: that do not
// fit a piece), and literals longer than one piece, are taken one by one;
// the loop over the others then calls nothing, and keeps what it carries from command to
// command in registers.
template <PackedColumns::Walk kWalk>
inline uint64_t PackedColumns::plainCommandsOf(const uint8_t* bytes, uint64_t at, uint64_t last,
                                               int& x)
{
    constexpr bool kNibbles = kWalk != Walk::kBytes;
    if constexpr (kWalk == Walk::kDrawnNibbles)
        clearTo(x);
    else
        reach(x);
    for (;;) {
        if constexpr (kWalk == Walk::kDrawnNibbles)
            at = drawnShortCommands(bytes, at, last, x);
        else
            at = shortCommands<kNibbles>(bytes, at, last, x);
        reached_ = x;
        if (at > last)
            break;
        const uint8_t* code = bytes + at;
        const uint32_t count = code[0], value = code[1];
        if ((count << 8 | value) < 3)
            break;
        if (count != 0) {
            const int n = std::min(int(count), width_ - x);
            addRun(x, n, uint8_t(value));
            at += 2;
            x += n;
        } else {
            const int n = std::min(int(value), width_ - x);
            addLiteral(x, code + 2, n);
            at += 2 + ((kNibbles ? (value + 3) >> 2 << 1 : (value + 1) & ~1u));
            x += n;
        }
    }
    reached_ = x;
    return at;
}

// The plain runs and literals from bytes + at on, while at <= last, up to any other
// command or one that plainCommandsOf takes by itself; gives where they end.
template <bool kNibbles>
inline uint64_t PackedColumns::shortCommands(const uint8_t* bytes, uint64_t at, uint64_t last,
                                             int& xInOut)
{
    uint8_t* const slots = reinterpret_cast<uint8_t*>(slots_.data());
    uint8_t* const stream = stream_.data();
    // Where the row stands.
    const EdgesAfter* const row = edgesAfter_.data();
    const EdgesAfter* here = row + xInOut;
    uint64_t runSum = runSum_;
    uint32_t streamBytes = uint32_t(streamBytes_);
    const uint8_t* code = bytes + at;
    const uint8_t* const end = bytes + last;
    constexpr uint32_t kPieceBytes = kNibbles ? kPiece / 2 : kPiece;
    while (code <= end) {
        const uint32_t count = code[0], value = code[1];
        // End of line, of the bitmap, and deltas: 0 then 0, 1 or 2.
        if ((count << 8 | value) < 3)
            break;
        const EdgesAfter after = *here;
        const uint32_t literalMask = 0u - uint32_t(count == 0);  // all ones for a literal
        const uint32_t n = count | (value & literalMask);
        const uint32_t literal = n & literalMask;  // the literal's pixels, none for a run
        const uint32_t literalBytes = kNibbles ? literal - (literal >> 1) : literal;
        // The first two edges right of x, reached or not; a third edge, or the row's end
        // passed, only by itself.
        if ((n >= after.limit) | (literalBytes > kPieceBytes)) [[unlikely]]
            break;
        const uint32_t skip = kNibbles ? (value + 3) >> 2 << 1 : (value + 1) & ~1u;
        const Slot colours = reinterpret_cast<const Slot*>(slots)[value | (literalMask & kLiteral)];
        const auto runUpTo = [colours](uint32_t k) {
            return kNibbles ? upTo(colours, k) : k * colours.first;
        };
        const uint64_t start = kNibbles ? 2 * streamBytes : streamBytes;
        const uint32_t first = std::min(uint32_t(after.first), n);
        const uint32_t second = std::min(uint32_t(after.second), n);
        Slot* sums = reinterpret_cast<Slot*>(slots + after.sums);
        sums[0] = Slot{runSum + runUpTo(first), start + (first & literalMask)};
        sums[1] = Slot{runSum + runUpTo(second), start + (second & literalMask)};

        // The literal into the stream, a piece of it for a run. In RLE4 the low nibble
        // of an odd literal's last byte is no pixel: it is cleared, so that the stream
        // sums whole bytes.
        std::memcpy(stream + streamBytes, code + 2, kPieceBytes);
        if constexpr (kNibbles) {
            const uint32_t half = literal >> 1;
            stream[streamBytes + half] = uint8_t(code[2 + half] & 0xF0);
        }
        runSum += runUpTo(n);
        streamBytes += literalBytes;
        here += n;
        code += 2 + (skip & literalMask);
    }
    runSum_ = runSum;
    streamBytes_ = int(streamBytes);
    xInOut = int(here - row);
    return uint64_t(code - bytes);
}

// The bytes of count literal pixels into the stream, in pieces of kPiece pixels.
template <bool kNibbles>
inline void PackedColumns::copyLiteral(const uint8_t* bytes, uint8_t* stream, int count)
{
    constexpr int kPieceBytes = kNibbles ? kPiece / 2 : kPiece;
    int i = 0;
    do
        std::memcpy(stream + i, bytes + i, kPieceBytes);
    while ((i += kPieceBytes) < (kNibbles ? (count + 1) / 2 : count));
}

// The sums before every kPrefixStep-th of count pixels and after the last, the step's
// pixels added with the sum carried once; past the end lie pixels of no literal, whose
// sums none reads. One sum a step, not one a pixel: the places the edges ask for add the
// few pixels between (see sumAt). Kept to plain registers: spread over vector ones the
// sums took longer.
PLAIN_REGISTERS inline void PackedColumns::sumsBefore(const uint8_t* stream, int count,
                                                      const uint64_t* words, uint64_t* prefix)
{
    static_assert(kPrefixStep == 2);
    uint64_t sum = 0;
    for (int i = 0; i <= count; i += 2 * kPrefixStep) {
        const uint64_t a = words[stream[i]], b = words[stream[i + 1]];
        const uint64_t c = words[stream[i + 2]], d = words[stream[i + 3]];
        prefix[i / kPrefixStep] = sum;
        prefix[i / kPrefixStep + 1] = sum + (a + b);
        sum += (a + b) + (c + d);
    }
}

// The sum of the stream's first place pixels (bytes in RLE4): the step's sum before
// them, and without a branch those of the step that lie before place.
inline uint64_t PackedColumns::sumAt(const uint8_t* stream, const uint64_t* prefix,
                                     const uint64_t* words, uint64_t place)
{
    const uint8_t* step = stream + (place & ~uint64_t(kPrefixStep - 1));
    const uint64_t within = place & (kPrefixStep - 1);
    uint64_t sum = prefix[place / kPrefixStep];
    for (uint64_t i = 0; i + 1 < kPrefixStep; ++i)
        sum += words[step[i]] & (uint64_t(0) - uint64_t(i < within));
    return sum;
}

// The row's sums at the columns' edges, their differences into the columns. In RLE4 the
// stream holds the literals' bytes, summed a byte (two pixels) a step, and a place that
// ends on a high nibble adds it.
template <bool kNibbles>
inline void PackedColumns::finishColumns(size_t count)
{
    const uint8_t* stream = stream_.data();
    uint64_t* const prefix = prefix_.data();
    const uint64_t* const lessFirst = lessFirst_.data();
    const uint64_t* const highs = highs_.data();
    const uint64_t* const pairs = pairs_.data();
    uint64_t* const words = words_.data();
    sumsBefore(stream, streamBytes_, kNibbles ? pairs : lessFirst, prefix);
    const Slot* edges = slots_.data() + kEdgeSlots;
    uint64_t before = 0;
    for (size_t c = 0; c < count; ++c) {
        const uint64_t place = edges[c].second;
        uint64_t at = edges[c].first;
        if constexpr (kNibbles)
            at += sumAt(stream, prefix, pairs, place >> 1) +
                (highs[stream[place >> 1]] & (uint64_t(0) - (place & 1)));
        else
            at += sumAt(stream, prefix, lessFirst, place);
        words[c] += at - before;
        before = at;
    }
    thumbnailColumnSteps += count;
}

// RLE4: the row drawn so far, and per code byte a pattern row of it.
inline void PackedColumns::prepareNibbleRows(const ColumnSums& sums)
{
    nibbleTables_ = std::make_unique<NibbleTables>();
    NibbleTables& tables = *nibbleTables_;
    for (size_t i = 0; i < 16; ++i)
        for (size_t channel = 0; channel < 3; ++channel)
            for (size_t lane = 0; lane < 4; ++lane)
                tables.channels[channel][i + 16 * lane] =
                    uint8_t(palette_[i] >> (kFieldBits * channel) & 0xFF);
    patterns_.resize(256 * kNibblePatternStride);
    for (size_t v = 0; v < 256; ++v)
        std::memset(patterns_.data() + v * kNibblePatternStride, int(v), kNibblePatternStride);
    nibbleRow_.assign(size_t(width_) + kNibbleSlack, 0);
    for (std::vector<uint8_t>& row : nibbleRows_)
        row.assign(nibbleRow_.size(), 0);
    rowsPending_ = 0;
    uint32_t widest = 0;
    for (const AverageSpan& span : sums.columns())
        widest = std::max(widest, uint32_t(span.end - span.begin));
    tables.widestSpan = widest;
    reached_ = 0;
}

// The pixels from reached_ to x take index 0: a delta passed over them, or the row
// ended before them. What lies there was drawn past the end of a command.
inline void PackedColumns::clearTo(int x)
{
    if (x <= reached_)
        return;
    std::memset(nibbleRow_.data() + reached_, 0, size_t(x - reached_));
    reached_ = x;
}

// A run taken by itself: the high and the low nibble of its code byte in turn. An odd
// count draws one pixel more, which the next command or clearTo draws again.
inline void PackedColumns::drawRun(int x, int count, uint8_t value)
{
    clearTo(x);
    uint8_t* dst = nibbleRow_.data() + x;
    const uint8_t first = uint8_t(value >> 4), second = uint8_t(value & 0x0F);
    for (int i = 0; i < count; i += 2) {
        dst[i] = first;
        dst[i + 1] = second;
    }
    reached_ = x + count;
}

// A literal taken by itself: each byte's high nibble, then its low one.
inline void PackedColumns::drawLiteral(int x, const uint8_t* bytes, int count)
{
    clearTo(x);
    uint8_t* dst = nibbleRow_.data() + x;
    for (int i = 0; i < (count + 1) / 2; ++i) {
        dst[2 * i] = uint8_t(bytes[i] >> 4);
        dst[2 * i + 1] = uint8_t(bytes[i] & 0x0F);
    }
    reached_ = x + count;
}

// The plain runs and literals from bytes + at on, up to any other command or one that
// plainCommands draws by itself; gives where they end.
inline uint64_t PackedColumns::drawnShortCommands(const uint8_t* bytes, uint64_t at, uint64_t last,
                                                  int& x)
{
    const NibbleRow row{nibbleRow_.data(), patterns_.data(), uint32_t(width_)};
    uint32_t reached = uint32_t(x);
    const uint8_t* stop = nibbleWays_.draw(row, bytes + at, bytes + last, reached);
    x = int(reached);
    return uint64_t(stop - bytes);
}

// The pixels no command drew take index 0. Rows are summed kNibbleRowsAtOnce at a time,
// the others kept until the last of them is drawn or the sums are flushed.
inline void PackedColumns::finishNibbleRow(ColumnSums& sums)
{
    clearTo(width_);
    std::swap(nibbleRow_, nibbleRows_[size_t(rowsPending_++)]);
    if (rowsPending_ == kNibbleRowsAtOnce) {
        sumNibbleRows(rowsPending_, sums);
        rowsPending_ = 0;
    }
    thumbnailColumnSteps += sums.columns().size();
    reached_ = 0;
    sums.rowAdded();
    rowDone(sums);
}

// Every column its span's sum in the first rowCount rows kept.
inline void PackedColumns::sumNibbleRows(int rowCount, ColumnSums& sums)
{
    const std::vector<AverageSpan>& columns = sums.columns();
    const uint8_t* rows[kNibbleRowsAtOnce];
    for (size_t r = 0; r < kNibbleRowsAtOnce; ++r)
        rows[r] = nibbleRows_[r].data();
    nibbleWays_.sum(rows, rowCount, columns.data(), columns.size(), *nibbleTables_, words_.data());
}
