#pragma once
// Writes PNG files with libpng: 8-bit RGB or RGBA, rows top-down. The file is written through a
// temporary sibling and renamed, so a reader never sees half a picture. True on success.
#include "images/XIMG.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class PngPixels {
    kRgb,  // 3 bytes R, G, B
    kRgba, // 4 bytes R, G, B, A (straight alpha)
    kBgr,  // 3 bytes B, G, R (the screen buffer's order); written as RGB
    kBgra, // 4 bytes B, G, R, A; written as RGBA
};

// Top-down rows of width pixels, `stride` bytes apart, in the given byte order.
bool WritePngFile(std::string_view path, const uint8_t* pixels, int width, int height, int stride,
                  PngPixels order);

// The same into memory (the complete PNG file); false on failure.
bool EncodePng(const uint8_t* pixels, int width, int height, int stride, PngPixels order, std::string* out);

// Any decoded image, whatever its format and row order: RGBA when it has alpha, else RGB.
bool WriteXimgPng(std::string_view path, const XIMG& img);
