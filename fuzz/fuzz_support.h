#pragma once
// What the fuzz targets share: a hard failure that libFuzzer records as a finding, a private
// Windows directory for the targets that touch files, and a memory file so that the file
// readers see the same bytes as the in-memory ones.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace fuzzsupport {

// A property that does not hold: the message goes to stderr and abort() makes it a crash.
inline void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

// A fresh directory in $MURALO_FUZZ_TMP, else on /dev/shm (memory, so that the fsync of
// every write costs nothing), with $MURALO_WINDIR, $HOME and $MURALO_SAMPLES pointing into
// it; removed at a normal exit (libFuzzer ends some runs without one, hence the variable,
// which fuzz.sh points at a directory it removes itself). The path is never destroyed, so
// that the removal at exit can still read it.
inline const std::string& privateTree()
{
    static const std::string& root = *new std::string([] {
        const char* base = std::getenv("MURALO_FUZZ_TMP");
        std::string pattern = base != nullptr ? base : "/dev/shm";
        pattern += "/muralo-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        const std::string path = std::filesystem::canonical(pattern.c_str()).string();
        std::filesystem::create_directories(path + "/home");
        setenv("HOME", (path + "/home").c_str(), 1);
        setenv("MURALO_WINDIR", (path + "/windir").c_str(), 1);
        setenv("MURALO_SAMPLES", (path + "/no-samples").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(privateTree(), ignored);
        });
        return path;
    }());
    return root;
}

// The bytes as a file in memory, named by /proc/self/fd/<n>; closed with the object.
class MemoryFile {
public:
    explicit MemoryFile(std::span<const uint8_t> bytes)
        : fd_(memfd_create("fuzz-input", MFD_CLOEXEC))
    {
        require(fd_ >= 0, "memfd_create");
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            require(n > 0, "write to the memory file");
            done += size_t(n);
        }
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

}  // namespace fuzzsupport
