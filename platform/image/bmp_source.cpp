// The read window of the bitmap code and the bytes of a bitmap from memory or from a file: a
// file is read in pieces through a window each thread keeps, never whole, and opened without
// blocking on it.

#include "platform/image/bmp_format.h"
#include "platform/posix_file.h"

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pages mapped for reading into, page-aligned; nullptr when the system has none to give.
uint8_t* mapWindow(size_t bytes)
{
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

std::atomic<size_t> readWindowBytes{kMaxReadWindowBytes};

// The thread's read window, mapped at its first file and unmapped when the thread ends, or
// mapped again when a source asks for another size while none holds it. One source holds it
// at a time; a second source open on the same thread maps its own.
class ThreadWindow {
public:
    ~ThreadWindow()
    {
        if (data_)
            ::munmap(data_, bytes_);
    }
    uint8_t* claim(const void* source, size_t bytes)
    {
        if (owner_ && owner_ != source)
            return nullptr;
        if (data_ && bytes_ != bytes) {
            if (owner_)
                return nullptr;
            ::munmap(data_, bytes_);
            data_ = nullptr;
        }
        if (!data_) {
            data_ = mapWindow(bytes);
            bytes_ = data_ ? bytes : 0;
        }
        if (data_)
            owner_ = source;
        return data_;
    }
    void release(const void* source)
    {
        if (owner_ == source)
            owner_ = nullptr;
    }

private:
    uint8_t* data_ = nullptr;
    size_t bytes_ = 0;
    const void* owner_ = nullptr;
};

thread_local ThreadWindow threadWindow;

std::atomic<size_t> preparedPages{0};

}  // namespace

void SetReadWindowBytes(size_t bytes)
{
    const size_t whole = bytes / kMinReadWindowBytes * kMinReadWindowBytes;
    readWindowBytes = std::clamp(whole, kMinReadWindowBytes, kMaxReadWindowBytes);
}

size_t ReadWindowBytes()
{
    return readWindowBytes;
}

bool PrepareReadWindow(size_t bytes)
{
    static const char preparing = 0;
    const size_t windowBytes = ReadWindowBytes();
    uint8_t* const window = threadWindow.claim(&preparing, windowBytes);
    if (!window)
        return false;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t end = std::min(bytes, windowBytes);
    size_t pages = 0;
    for (size_t at = 0; at < end; at += page, ++pages)
        *reinterpret_cast<volatile uint8_t*>(window + at) = 0;
    threadWindow.release(&preparing);
    preparedPages += pages;
    return true;
}

size_t PreparedWindowPagesForTesting()
{
    return preparedPages;
}

// A source over bytes already in memory.
ByteSource::ByteSource(std::span<const uint8_t> memory)
    : size_(memory.size()), window_(memory.data()), windowLength_(memory.size())
{
}

// A source over an open file, read on demand.
ByteSource::ByteSource(int fd, uint64_t size, size_t readLength)
    : fd_(fd), size_(size), readLength_(std::min(readLength, windowBytes_))
{
}

// Releases a window mapped for a long row.
ByteSource::~ByteSource()
{
    threadWindow.release(this);
    if (large_)
        ::munmap(large_, largeBytes_);
}

// Reads the window that starts at offset, at least length bytes long: the thread's window
// filled as far as readLength goes, or one mapped for a longer read.
const uint8_t* ByteSource::refill(uint64_t offset, size_t length, size_t readLength)
{
    if (fd_ < 0)
        return nullptr;
    const size_t wanted =
        size_t(std::max<uint64_t>(length, std::min<uint64_t>(readLength, size_ - offset)));
    uint8_t* buffer = wanted <= windowBytes_ ? threadWindow.claim(this, windowBytes_) : nullptr;
    if (!buffer) {
        if (largeBytes_ < wanted) {
            if (large_)
                ::munmap(large_, largeBytes_);
            largeBytes_ = std::max(wanted, windowBytes_);
            large_ = mapWindow(largeBytes_);
            if (!large_)
                largeBytes_ = 0;
        }
        buffer = large_;
    }
    window_ = nullptr;
    windowLength_ = 0;
    if (!buffer)
        return nullptr;
    const size_t got = ReadAt(fd_, buffer, wanted, offset);
    window_ = buffer;
    windowStart_ = offset;
    windowLength_ = got;
    return got >= length ? window_ : nullptr;
}

// Opens without blocking (a FIFO has no writer to wait for) and keeps only regular files.
BmpFile::BmpFile(const std::string& linuxPath)
{
    const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    size_ = uint64_t(status.st_size);
}

// Closes the file.
BmpFile::~BmpFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}
