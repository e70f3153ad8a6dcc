#pragma once
// PNG written row by row, so that a picture as large as a desktop of several monitors is never
// held whole. No window system here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

// Fills one row (y from 0) of 0xFFRRGGBB pixels.
using PngRowSource = std::function<void(int y, std::span<uint32_t> row)>;
// Takes the next bytes of the file; false when they could not be written.
using PngByteSink = std::function<bool(const uint8_t* bytes, size_t length)>;

// Encodes a width x height picture as an 8-bit RGB PNG; false when the size is empty or the
// sink refuses its bytes.
bool EncodePngRows(int width, int height, const PngRowSource& rows, const PngByteSink& sink);
