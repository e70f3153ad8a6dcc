#pragma once
// The walk over run-length pixel data (RLE8 and RLE4), shared by the full decoder and the
// thumbnails. A template over the sink, so that a sink of a final class has its runs called
// directly from the loop over the commands, which costs less than the commands themselves.
// Private to the bitmap code of platform/.
//
// Rules where the data goes wrong: runs past the right edge are clipped (they do not wrap),
// data past the top is ignored, and pixels it never draws, including everything after a
// missing end-of-bitmap or a cut command, take the first palette colour (index 0).

#include "platform/image/bmp_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// Decodes run-length rows (bottom-up by definition) into palette indexes, or hands a sink
// that takes runs the runs themselves.
template <class Sink>
class RunLengthWalk {
public:
    RunLengthWalk(ByteSource& source, const BmpLayout& layout, Sink& sink)
        : source_(source), layout_(layout), sink_(sink), position_(layout.pixelOffset),
          windowStart_(layout.pixelOffset), windowEnd_(layout.pixelOffset),
          nibbles_(layout.format == PixelFormat::Rle4), runs_(sink.takesRuns())
    {
        if (!runs_)
            row_.assign(size_t(layout.width), 0);
    }

    void walk()
    {
        while (line_ < layout_.height) {
            if (runs_)
                plainCommands();
            if (!command())
                break;
        }
        if (line_ < layout_.height)
            endOfLine();
        blankLines(layout_.height - line_);
        finishBlankRun();
    }

private:
    // Runs one command; false at the end of the bitmap or of the data.
    bool command()
    {
        const uint8_t* code = take(2);
        if (!code)
            return false;
        const int count = code[0], value = code[1];
        if (count > 0) {
            run(count, value);
            return true;
        }
        switch (value) {
        case 0:
            endOfLine();
            return true;
        case 1:
            return false;
        case 2:
            return delta();
        default:
            return literal(value);
        }
    }

    // In a row with a pixel drawn, the sink takes the plain runs and literals the window
    // holds whole, with what it may read past them.
    void plainCommands()
    {
        if (!drawn_ || windowEnd_ - windowStart_ < kLongestPlainCommand)
            return;
        const uint64_t at =
            sink_.plainCommands(window_, position_ - windowStart_,
                                windowEnd_ - windowStart_ - kLongestPlainCommand, x_);
        position_ = windowStart_ + at;
    }

    // length bytes from where the walk stands, from the window held while they last.
    const uint8_t* take(size_t length)
    {
        if (position_ + length <= windowEnd_) {
            const uint8_t* bytes = window_ + (position_ - windowStart_);
            position_ += length;
            return bytes;
        }
        return takeAfresh(length);
    }

    const uint8_t* takeAfresh(size_t length)
    {
        size_t held = 0;
        const uint8_t* bytes = source_.bytesAt(position_, length, held);
        if (!bytes)
            return nullptr;
        window_ = bytes;
        windowStart_ = position_;
        windowEnd_ = position_ + held;
        position_ += length;
        return bytes;
    }

    int drawable(int count) const { return std::min(count, layout_.width - x_); }

    // A row's first pixel drawn: the blank rows before it go first, so that the row's
    // pixels add into their own row.
    void startDrawing()
    {
        if (!drawn_) {
            if (runs_)
                finishBlankRun();
            drawn_ = true;
        }
    }

    // count pixels of one index, or of two alternating ones in RLE4 (high nibble first).
    void run(int count, int value)
    {
        const int n = drawable(count);
        if (n <= 0)
            return;
        startDrawing();
        if (runs_) {
            sink_.runPixels(x_, n, uint8_t(value));
        } else if (nibbles_) {
            uint8_t* out = row_.data() + x_;
            const uint8_t pair[2] = {uint8_t(value >> 4), uint8_t(value & 15)};
            for (int i = 0; i < n; ++i)
                out[i] = pair[i & 1];
        } else {
            std::memset(row_.data() + x_, value, size_t(n));
        }
        x_ += n;
    }

    // count literal pixels, padded to a 16-bit boundary; a cut literal ends the data.
    bool literal(int count)
    {
        const size_t bytes = nibbles_ ? size_t(count + 1) / 2 : size_t(count);
        const uint8_t* data = take(bytes);
        if (!data)
            return false;
        position_ += bytes & 1;
        const int n = drawable(count);
        if (n <= 0)
            return true;
        startDrawing();
        if (runs_) {
            // The sink may read past the literal, which the window need not hold here.
            std::memcpy(literalCopy_.data(), data, bytes);
            sink_.literalPixels(x_, literalCopy_.data(), n);
        } else if (nibbles_) {
            uint8_t* out = row_.data() + x_;
            for (int i = 0; i < n; ++i)
                out[i] = (i & 1) ? data[i / 2] & 15 : data[i / 2] >> 4;
        } else {
            std::memcpy(row_.data() + x_, data, size_t(n));
        }
        x_ += n;
        return true;
    }

    // Moves right and up; the rows passed over are finished as they stand.
    bool delta()
    {
        const uint8_t* offset = take(2);
        if (!offset)
            return false;
        const int right = offset[0], up = offset[1];
        const int column = x_;
        if (up > 0 && line_ < layout_.height) {
            endOfLine();
            blankLines(std::min(up - 1, layout_.height - line_));
        }
        x_ = column;
        x_ += drawable(right);
        return true;
    }

    // Finishes the current row. Rows never drawn on are gathered into one run of blank rows,
    // handed on when a drawn row follows or the data ends.
    void endOfLine()
    {
        if (drawn_ && runs_) {
            sink_.runRowDone(layout_.height - 1 - line_);
            drawn_ = false;
        } else if (drawn_) {
            finishBlankRun();
            sink_.indexRow(layout_.height - 1 - line_, row_.data());
            std::fill(row_.begin(), row_.end(), uint8_t(0));
            drawn_ = false;
        } else {
            ++blankRun_;
        }
        ++line_;
        x_ = 0;
    }

    // count more rows passed over without a pixel drawn.
    void blankLines(int count)
    {
        blankRun_ += count;
        line_ += count;
        x_ = 0;
    }

    void finishBlankRun()
    {
        if (blankRun_ == 0)
            return;
        sink_.blankRows(layout_.height - 1 - (line_ - blankRun_), blankRun_);
        blankRun_ = 0;
    }

    // A code and a literal's pixels as far as the sink may read them.
    static constexpr uint64_t kLongestPlainCommand = 2 + kLiteralReadable;

    ByteSource& source_;
    const BmpLayout& layout_;
    Sink& sink_;
    std::vector<uint8_t> row_;  // the row drawn, for a sink that takes rows
    std::array<uint8_t, kLiteralReadable> literalCopy_{};
    uint64_t position_;
    // The bytes from windowStart_ to windowEnd_ of the data lie at window_ until the next
    // read of the source.
    const uint8_t* window_ = nullptr;
    uint64_t windowStart_;
    uint64_t windowEnd_;
    bool nibbles_;
    bool runs_;           // the sink takes runs: no row is drawn
    bool drawn_ = false;  // the row holds pixels other than the initial index 0
    int line_ = 0;        // rows finished, counted from the bottom
    int blankRun_ = 0;    // the last rows finished, blank and not yet handed on
    int x_ = 0;           // never beyond the width: whatever lies further right is clipped
};
