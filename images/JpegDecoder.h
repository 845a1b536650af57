#pragma once
// JPEG decoding into XIMG through libjpeg (API 62) with default decompression parameters. The
// result is XIMG_RGB, 24 bpp, rows top-down; greyscale pictures are widened to RGB, other colour
// spaces (CMYK) are refused. Every libjpeg error ends in 0, and so does data that ends before the
// picture does (libjpeg would otherwise pad it with grey). Each function clears *img first and
// returns 1 on success, 0 on failure.
#include "images/XIMG.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

int DecodeJpegMemory(const uint8_t* bytes, size_t length, XIMG* img);

// Decodes straight from the file (program-form path), reading it in blocks.
int DecodeJpegFile(std::string_view path, XIMG* img);
