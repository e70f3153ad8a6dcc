#pragma once
// The picture formats the program reads: recognised by a file's first bytes, and the file-name
// extensions the file list takes. No window system here, so the program's own code may ask.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Webp, Jxl, Avif, Heif, Svg, Gif, Tiff };

// The first bytes of a file that decide its format (an SVG's root element may stand after a
// long XML prolog, so more than a signature).
constexpr size_t kFormatHeadBytes = 4096;

// The format the bytes begin with, whatever the file's name says; Unknown when none of ours.
// A gzip stream counts as SVG (an .svgz); its decoder finds out whether it is one.
ImageFormat RecogniseImageFormat(std::span<const uint8_t> head);

// The extensions (without the dot, lower case) of the files the program reads; "bmp" first.
std::span<const std::string_view> PictureExtensions();

// Whether a file name ends, case-blind, in ".bmp".
bool IsBitmapFileName(std::string_view name);
// Whether a file name ends, case-blind, in one of PictureExtensions().
bool IsPictureFileName(std::string_view name);
