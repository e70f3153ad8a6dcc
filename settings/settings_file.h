#pragma once
// The settings file MURALO.INI in the Windows directory: read once at start-up, written once
// on leaving.

#include <cstdint>
#include <string>

// Capacity offered to the profile functions for every value but the picture directory.
inline constexpr int16_t IniBufferSize = 255;

int16_t ReadIniValue(const char* section, const char* key, const char* def, char* buffer,
                     int16_t size = IniBufferSize);
int16_t WriteIniValue(const char* section, const char* key, const char* value);

void LoadSettings();
void SaveSettings();
