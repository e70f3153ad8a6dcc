// Opening the JPEG XL and AVIF libraries at their first file, and the seam that names others.

#include "platform/image/codec_library.h"

#include <map>

#include <dlfcn.h>

namespace {

std::atomic<uint64_t> seamChanges{1};
std::mutex namesMutex;
std::map<ImageFormat, std::string> replacedNames;

}  // namespace

namespace codec_library_detail {

// RTLD_NOW: a library whose own dependencies are missing fails here, not at a call halfway
// through a picture. RTLD_LOCAL: its symbols are for the decoder alone.
void* open(ImageFormat format, const char* soname)
{
    std::string name = soname;
    {
        std::lock_guard lock(namesMutex);
        if (const auto replaced = replacedNames.find(format); replaced != replacedNames.end())
            name = replaced->second;
    }
    return ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* symbol(void* library, const char* name)
{
    return ::dlsym(library, name);
}

void close(void* library)
{
    ::dlclose(library);
}

uint64_t generation()
{
    return seamChanges.load(std::memory_order_acquire);
}

}  // namespace codec_library_detail

void SetCodecLibraryNameForTesting(ImageFormat format, const std::string& soname)
{
    {
        std::lock_guard lock(namesMutex);
        if (soname.empty())
            replacedNames.erase(format);
        else
            replacedNames[format] = soname;
    }
    seamChanges.fetch_add(1, std::memory_order_acq_rel);
}
