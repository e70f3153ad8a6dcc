#pragma once
// Test seam for GetVersion: 0 restores 0x0A03.

#include <cstdint>

void SetVersionForTesting(uint16_t version);
