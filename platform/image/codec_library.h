#pragma once
// The JPEG XL and AVIF libraries are opened when the first such file is probed or decoded, not
// with the program: linked, they and the codec libraries they bring (libhwy, dav1d, aom, rav1e,
// abseil, ...) were loaded and initialised before main at every start, some 7 ms of it, though
// most directories hold neither format. Each is opened by the name it had when the program was
// built, and each function the decoder calls is looked up into a pointer of its declared type.
// A library that cannot be opened, or lacks one of the functions, makes its files undecodable,
// as a damaged file is. Private to platform/image/.

#include "platform/image/formats.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace codec_library_detail {
// Opens the library of a format by its name; nullptr when it cannot be opened.
void* open(ImageFormat format, const char* soname);
void* symbol(void* library, const char* name);
void close(void* library);
// Counts the changes of the test seam below, so that a library looked up before one is
// looked up again.
uint64_t generation();
}  // namespace codec_library_detail

// Looks a function of an open library up into a pointer of the function's own type.
template <class Function>
bool LookUpFunction(void* library, const char* name, Function*& into)
{
    into = reinterpret_cast<Function*>(codec_library_detail::symbol(library, name));
    return into != nullptr;
}

// For a list macro of function names, LIST(X) as X(first) X(second) ...: a member for each,
// named as the function and of the type of its declaration, and the look-up of each into it.
// Name and type come from one word, so that no pointer can be of another function's type.
#define MURALO_CODEC_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define MURALO_CODEC_FUNCTION_LOOK_UP(name) &&LookUpFunction(library, #name, functions.name)

// A library and the functions its decoder takes from it: Functions is a struct of function
// pointers, and bind looks each of them up. The first call, on whichever thread, opens the
// library; every later one returns the same answer at the cost of an atomic load.
template <class Functions>
class CodecLibrary {
public:
    using Binder = bool (*)(void* library, Functions& functions);

    constexpr CodecLibrary(ImageFormat format, const char* soname, Binder bind)
        : format_(format), soname_(soname), bind_(bind)
    {
    }

    // The functions, or nullptr when the library cannot be had.
    const Functions* functions()
    {
        const uint64_t wanted = codec_library_detail::generation();
        if (openedIn_.load(std::memory_order_acquire) == wanted)
            return result_;
        std::lock_guard lock(mutex_);
        if (openedIn_.load(std::memory_order_relaxed) != wanted) {
            functions_ = Functions{};
            result_ = nullptr;
            if (void* library = codec_library_detail::open(format_, soname_)) {
                if (bind_(library, functions_))
                    result_ = &functions_;
                else
                    codec_library_detail::close(library);
            }
            openedIn_.store(wanted, std::memory_order_release);
        }
        return result_;
    }

private:
    const ImageFormat format_;
    const char* const soname_;
    const Binder bind_;
    std::mutex mutex_;
    std::atomic<uint64_t> openedIn_{0};  // the generation the answer below is of; 0 none yet
    Functions functions_{};
    const Functions* result_ = nullptr;
};

// Test seam: from now on the library of the format (Jxl or Avif) is looked for under this
// name, as if the program had been built with it, or under its own again when the name is
// empty; what was opened before is looked up anew at the next file. Not while pictures are
// decoded.
void SetCodecLibraryNameForTesting(ImageFormat format, const std::string& soname);
