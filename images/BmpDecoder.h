#pragma once
// BMP decoding into XIMG (format XIMG_PAL, XIMG_555 or XIMG_BGR; rows stay bottom-up as in the
// file). Accepted: a 40-byte info header, uncompressed rows of 1, 4, 8, 16, 24 or 32 bits per
// pixel, positive width and height within the limits of ImageLimits.h. Every size in the headers
// is checked against the bytes present; nothing is read outside them. Each function clears *img
// first and returns 1 on success, 0 on failure (leaving *img cleared).
#include "images/XIMG.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// A pixel block prepared for a BMP: room for the row pointers, then the DIB (the file without its
// 14-byte file header). Built from the first kBmpPrefixSize bytes of a BMP file; `available` is
// the number of bytes the file (or pack entry) really holds. The 44 bytes of the prefix after the
// file header are already copied to dib; the caller reads the remaining dibLength - 44 bytes
// behind them.
struct BmpBlock {
    std::shared_ptr<uint8_t[]> block;
    uint8_t* dib = nullptr;
    size_t dibLength = 0;
};
// Checks "BM" and the file size against `available`, allocates; false on any failure.
bool PrepareBmpBlock(const uint8_t* prefix, uint64_t available, BmpBlock* out);

// Decodes the DIB at dib (length bytes) that lies inside block right after room for its row
// pointers (as PrepareBmpBlock lays it out); the image takes the block as its pixel block.
int DecodeBmpMemory(const uint8_t* dib, size_t length, std::shared_ptr<uint8_t[]> block, XIMG* img);

// A whole BMP file already in memory (file header included).
int DecodeBmpBytes(const uint8_t* bytes, size_t length, XIMG* img);

// A BMP file (program-form path).
int DecodeBmpFile(std::string_view path, XIMG* img);
