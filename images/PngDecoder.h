#pragma once
// PNG decoding into XIMG through libpng: palette, transparency chunk and low bit depths expanded,
// 16-bit samples cut to 8, greyscale widened to RGB. The result is XIMG_RGB (24 bpp) or
// XIMG_RGBA (32 bpp), rows top-down. Every libpng error (damaged or truncated data, out of
// memory, a size beyond ImageLimits.h) ends in 0; nothing is read outside the given bytes.
// Each function clears *img first and returns 1 on success, 0 on failure.
#include "images/XIMG.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

int DecodePngMemory(const uint8_t* bytes, size_t length, XIMG* img);

// Reads the whole file (program-form path) and decodes it from memory.
int DecodePngFile(std::string_view path, XIMG* img);
