#pragma once
// Field positions of the Windows BMP file header (14 bytes) and info header (40 bytes), and the
// little-endian readers every pack and image parser here uses.
#include <cstddef>
#include <cstdint>

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
// What the pack reads first of a BMP: the file header, the info header and 4 more bytes.
constexpr size_t kBmpPrefixSize = 58;
constexpr uint16_t kBmpMagic = 0x4D42; // "BM"

inline uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t ReadLe32s(const uint8_t* p) {
    return static_cast<int32_t>(ReadLe32(p));
}

// Colour-table entries of a BMP: the colours-used count, or 2^bpp when it is 0; none above 8 bpp.
inline uint32_t BmpColourCount(uint16_t bpp, uint32_t coloursUsed) {
    if (bpp > 8) {
        return 0;
    }
    return coloursUsed != 0 ? coloursUsed : (1u << bpp);
}
