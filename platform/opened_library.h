#pragma once
// Libraries the program opens when it first needs them rather than with the program, since
// linked they were loaded and initialised before main at every start: the JPEG XL, AVIF and HEIF
// libraries with the codec libraries they bring (libhwy, dav1d, aom, rav1e, abseil, ...), some
// 7 ms, though most directories hold neither format; GIO with its own (libmount, libselinux,
// libffi, ...), some 4 ms, for the GSettings desktops alone. Each is opened by the name it had
// when the program was built, and each function is looked up into a pointer of its declared
// type. A library that cannot be opened, or lacks one of the functions, fails what needs it as
// that would fail otherwise: its pictures are undecodable, as damaged ones are; the wallpaper
// cannot be set through GSettings. Private to platform/.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

enum class OpenedLibraryId { Jxl, Avif, Heif, Rsvg, Gio };

namespace opened_library_detail {
// Opens a library by its name; nullptr when it cannot be opened.
void* open(OpenedLibraryId id, const char* soname);
void* symbol(void* library, const char* name);
void close(void* library);
// Counts the changes of the test seam below, so that a library looked up before one is
// looked up again.
uint64_t generation();
}  // namespace opened_library_detail

// Looks a function of an open library up into a pointer of the function's own type.
template <class Function>
bool LookUpFunction(void* library, const char* name, Function*& into)
{
    into = reinterpret_cast<Function*>(opened_library_detail::symbol(library, name));
    return into != nullptr;
}

// A struct Name of the functions a list macro names, LIST(X) as X(first) X(second) ...: a member
// for each, named as the function and of the type of its declaration, and lookUp, which looks
// each of them up into its member. Name and type come from one word, so that no pointer can be
// of another function's type.
#define MURALO_OPENED_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define MURALO_OPENED_FUNCTION_LOOK_UP(name) &&LookUpFunction(library, #name, functions.name)
#define MURALO_OPENED_FUNCTIONS(Name, LIST)                                                        \
    struct Name {                                                                                  \
        LIST(MURALO_OPENED_FUNCTION_POINTER)                                                       \
        static bool lookUp(void* library, Name& functions)                                         \
        {                                                                                          \
            return true LIST(MURALO_OPENED_FUNCTION_LOOK_UP);                                      \
        }                                                                                          \
    }

// A library and the functions the program takes from it, a struct made by
// MURALO_OPENED_FUNCTIONS. The first call, on whichever thread, opens the
// library; every later one returns the same answer at the cost of an atomic load.
template <class Functions>
class OpenedLibrary {
public:
    constexpr OpenedLibrary(OpenedLibraryId id, const char* soname) : id_(id), soname_(soname) {}

    // The functions, or nullptr when the library cannot be had.
    const Functions* functions()
    {
        const uint64_t wanted = opened_library_detail::generation();
        if (openedIn_.load(std::memory_order_acquire) == wanted)
            return result_;
        std::lock_guard lock(mutex_);
        if (openedIn_.load(std::memory_order_relaxed) != wanted) {
            functions_ = Functions{};
            result_ = nullptr;
            if (void* library = opened_library_detail::open(id_, soname_)) {
                if (Functions::lookUp(library, functions_))
                    result_ = &functions_;
                else
                    opened_library_detail::close(library);
            }
            openedIn_.store(wanted, std::memory_order_release);
        }
        return result_;
    }

private:
    const OpenedLibraryId id_;
    const char* const soname_;
    std::mutex mutex_;
    std::atomic<uint64_t> openedIn_{0};  // the generation the answer below is of; 0 none yet
    Functions functions_{};
    const Functions* result_ = nullptr;
};

// Test seam: from now on the library is looked for under this name, as if the program had been
// built with it, or under its own again when the name is empty; what was opened before is
// looked up anew at its next use. Not while the library is in use.
void SetOpenedLibraryNameForTesting(OpenedLibraryId id, const std::string& soname);
