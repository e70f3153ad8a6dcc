#pragma once
// The Windows 3.1 API functions the program calls, provided on Linux.
// Text is UTF-8; results are 16-bit as on Windows 3.1 (nonzero for success).

#include <cstdint>

// The system initialization file, in the Windows directory.
inline constexpr const char* kWinIni = "WIN.INI";

constexpr uint16_t SPI_SETDESKWALLPAPER = 20;
constexpr int16_t SM_CYCAPTION = 4;
constexpr int16_t SM_CXDLGFRAME = 7;
constexpr int16_t SM_CYDLGFRAME = 8;
constexpr int16_t SM_CYMENU = 15;

int16_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                int16_t size, const char* fileName);
int16_t WritePrivateProfileString(const char* section, const char* key, const char* value,
                                  const char* fileName);
int16_t GetProfileString(const char* section, const char* key, const char* def, char* buffer,
                         int16_t size);
int16_t WriteProfileString(const char* section, const char* key, const char* value);
int16_t SystemParametersInfo(uint16_t action, uint16_t param, const char* text, uint16_t winIni);
uint16_t GetVersion();
int16_t GetWindowsDirectory(char* buffer, int16_t size);
int16_t GetSystemMetrics(int16_t index);
