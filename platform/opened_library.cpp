// Opening a library at its first use, and the seam that names others.

#include "platform/opened_library.h"

#include <map>

#include <dlfcn.h>

namespace {

std::atomic<uint64_t> seamChanges{1};
std::mutex namesMutex;
std::map<OpenedLibraryId, std::string> replacedNames;

}  // namespace

namespace opened_library_detail {

// RTLD_NOW: a library whose own dependencies are missing fails here, not at a call halfway
// through a picture. RTLD_LOCAL: its symbols are for the caller alone.
void* open(OpenedLibraryId id, const char* soname)
{
    std::string name = soname;
    {
        std::lock_guard lock(namesMutex);
        if (const auto replaced = replacedNames.find(id); replaced != replacedNames.end())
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

}  // namespace opened_library_detail

void SetOpenedLibraryNameForTesting(OpenedLibraryId id, const std::string& soname)
{
    {
        std::lock_guard lock(namesMutex);
        if (soname.empty())
            replacedNames.erase(id);
        else
            replacedNames[id] = soname;
    }
    seamChanges.fetch_add(1, std::memory_order_acq_rel);
}
