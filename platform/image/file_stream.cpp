// Reading a file front to back in pieces, for the decoders that stream their input.

#include "platform/image/codecs.h"
#include "platform/posix_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <unistd.h>

FileStream::FileStream(int fd, uint64_t size) : fd_(fd), size_(size)
{
}

// The piece is allocated at the first read and reused for every one after it.
std::span<const uint8_t> FileStream::next()
{
    if (!rest_.empty())
        return std::exchange(rest_, {});
    if (fd_ < 0 || offset_ >= size_)
        return {};
    if (!piece_)
        piece_ = std::make_unique_for_overwrite<uint8_t[]>(kPieceBytes);
    const size_t wanted = size_t(std::min<uint64_t>(kPieceBytes, size_ - offset_));
    const size_t got = ReadAt(fd_, piece_.get(), wanted, offset_);
    // A file cut short while it is read ends where the reading stopped.
    if (got < wanted)
        size_ = offset_ + got;
    offset_ += got;
    return std::span<const uint8_t>(piece_.get(), got);
}

void FileStream::skip(uint64_t count)
{
    const size_t held = size_t(std::min<uint64_t>(count, rest_.size()));
    rest_ = rest_.subspan(held);
    count -= held;
    offset_ = count > size_ - std::min(offset_, size_) ? size_ : offset_ + count;
}

bool FileStream::read(uint8_t* into, size_t length)
{
    while (length > 0) {
        std::span<const uint8_t> piece = next();
        if (piece.empty())
            return false;
        const size_t taken = std::min(length, piece.size());
        std::memcpy(into, piece.data(), taken);
        into += taken;
        length -= taken;
        rest_ = piece.subspan(taken);
    }
    return true;
}
