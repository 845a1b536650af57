#pragma once
// XIMG: one decoded image as the toolkit keeps it in memory. Produced by the BMP, PNG and JPEG
// decoders and by the resource pack (UIRES); drawn by XBMP.
//
// Pixel block. `pixels` owns one allocation that starts with `height` row pointers (uint8_t*, one
// per stored row, stored row 0 first) followed by the image data. Row(i) returns row pointer i, so
// drawing code never computes row addresses itself. Which picture row a stored row is depends on
// the format:
//
//   format        bpp          bytes of one pixel                     stored row i is
//   XIMG_RGB      24           R, G, B                                picture row i (top-down)
//   XIMG_RGBA     32           R, G, B, A (straight alpha)            picture row i (top-down)
//   XIMG_555      16           little-endian word, 5-5-5 (bit 15 free) picture row height-1-i
//   XIMG_PAL      1, 4 or 8    colour-table index, high bits first    picture row height-1-i
//   XIMG_BGR      24 or 32     B, G, R (, X unused)                   picture row height-1-i
//
// That is: PNG and JPEG images are top-down R,G,B(,A); BMP images keep the BMP's own bottom-up
// rows and B,G,R byte order. Every stored row is Stride() bytes long: the row's bits rounded up
// to a whole multiple of 4 bytes (the DIB stride), so a 24-bit row of width w is (3w + 3) & ~3.
//
// For BMP images (reserved[1] == 1) the block holds, after the row pointers, the BMP's 40-byte
// info header, its colour table (PaletteCount() entries of B, G, R, 0) and then the pixel rows.
// Palette() points at that table; it is empty for every other format. The decoder does not
// check the indices in the rows: an index at or above PaletteCount() names no colour, and drawing
// code must treat it as black rather than read past the table.
//
// Ownership. XIMG is a value: copying it shares the pixel block (shared ownership), and the block
// is freed when the last copy lets go. The pack hands out copies of its decoded records; a copy
// stays readable even after the pack released its own, so a stale handle can never read freed
// memory. Clear() drops this copy's share.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

enum XIMG_FORMAT : int32_t {
    XIMG_RGB = 0,
    XIMG_RGBA = 1,
    XIMG_555 = 4,
    XIMG_PAL = 8,
    XIMG_BGR = 9,
};

struct XIMG {
    // A bitmap object of the drawing layer (for images that live outside a pixel block). The
    // decoders and the pack never set it; whoever sets it decides what it points at.
    std::shared_ptr<void> hbitmap;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;                   // bits per pixel of the stored rows
    int32_t format = 0;                // XIMG_FORMAT
    uint16_t reserved[2] = {0, 0};     // reserved[1] is 1 for images decoded from BMP
    std::shared_ptr<uint8_t[]> pixels; // row pointer table, then the image data (see above)

    bool HasPixels() const { return pixels != nullptr && height > 0; }

    // Stored row i (0 <= i < height); see the table above for which picture row that is.
    uint8_t* Row(int i) const {
        uint8_t* row = nullptr;
        std::memcpy(&row, pixels.get() + static_cast<size_t>(i) * sizeof(uint8_t*), sizeof row);
        return row;
    }

    // Bytes per stored row: the DIB stride of width pixels at bpp bits.
    int Stride() const { return StrideFor(width, bpp); }
    static int StrideFor(int width, int bpp) {
        return static_cast<int>(((static_cast<int64_t>(width) * bpp + 31) / 32) * 4);
    }

    // The BMP colour table (entries B, G, R, 0) of an XIMG_PAL image, else null / 0.
    const uint8_t* Palette() const;
    int PaletteCount() const;

    // Drops this copy's share of the pixel block and bitmap, and zeroes every field.
    void Clear() { *this = XIMG(); }
};
