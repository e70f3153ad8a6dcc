#pragma once
// Colours as the program writes them: &H00BBGGRR.

#include <cstdint>

using Color = uint32_t;

constexpr Color RGB(int red, int green, int blue)
{
    return Color(red & 0xFF) | (Color(green & 0xFF) << 8) | (Color(blue & 0xFF) << 16);
}

constexpr Color kBlack = 0x00000000;
constexpr Color kWhite = 0x00FFFFFF;
