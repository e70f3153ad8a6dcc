// GetVersion: the API level this layer provides, with a seam for the start-up tests.

#include "platform/version.h"
#include "platform/winapi.h"

namespace {

// Windows 3.10: major version 3 in the low byte, minor version 10 in the high byte.
constexpr uint16_t kApiVersion = 0x0A03;

uint16_t versionForTesting = 0;

}  // namespace

// Makes GetVersion report another version word; 0 restores the real one.
void SetVersionForTesting(uint16_t version)
{
    versionForTesting = version;
}

// The version word of the API level.
uint16_t GetVersion()
{
    return versionForTesting != 0 ? versionForTesting : kApiVersion;
}
