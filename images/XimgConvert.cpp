/*
 * Turns an image of any known layout into top-down RGBA bytes. XimgToRgba allocates a zeroed
 * buffer, picks the stored row for each picture row and passes it to ConvertRow, which reorders or
 * widens the pixels by format and leaves palette rows to ConvertPaletteRow. XimgLayoutName
 * separately maps format and depth to a short name.
 */
#include "images/XimgConvert.h"

namespace {

bool RowsBottomUp(const XIMG& img) {
    return img.format != XIMG_RGB && img.format != XIMG_RGBA;
}

void ConvertPaletteRow(const XIMG& img, const uint8_t* src, uint8_t* out) {
    const uint8_t* palette = img.Palette();
    const int count = img.PaletteCount();
    const int perByte = 8 / img.bpp;
    const int mask = (1 << img.bpp) - 1;
    for (int x = 0; x < img.width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bpp, x = 0 shifts by 4 and x = 1 by 0,
        // both masked with 15.
        const int shift = (perByte - 1 - x % perByte) * img.bpp;
        const int index = (src[x / perByte] >> shift) & mask;
        uint8_t* p = out + 4 * x;
        // An index past the table writes no colour, so the zeroed buffer leaves it black.
        if (index < count) {
            p[0] = palette[4 * index + 2];
            p[1] = palette[4 * index + 1];
            p[2] = palette[4 * index];
        }
        p[3] = 255;
    }
}

// Repeats the top bits at the bottom so the full range is reached: 31 gives 248 | 7 = 255, and 16
// gives 128 | 4 = 132.
uint8_t Expand5(int v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

void ConvertRow(const XIMG& img, const uint8_t* src, uint8_t* out) {
    switch (img.format) {
    case XIMG_RGB:
    case XIMG_RGBA: {
        const int step = img.format == XIMG_RGBA ? 4 : 3;
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* s = src + step * x;
            uint8_t* p = out + 4 * x;
            p[0] = s[0], p[1] = s[1], p[2] = s[2], p[3] = step == 4 ? s[3] : 255;
        }
        break;
    }
    case XIMG_BGR: {
        // Step is 3 or 4; at 32 bpp the fourth byte is skipped and alpha is still 255.
        const int step = img.bpp / 8;
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* s = src + step * x;
            uint8_t* p = out + 4 * x;
            p[0] = s[2], p[1] = s[1], p[2] = s[0], p[3] = 255;
        }
        break;
    }
    case XIMG_555:
        for (int x = 0; x < img.width; ++x) {
            const int word = src[2 * x] | (src[2 * x + 1] << 8);
            uint8_t* p = out + 4 * x;
            p[0] = Expand5((word >> 10) & 31), p[1] = Expand5((word >> 5) & 31), p[2] = Expand5(word & 31);
            p[3] = 255;
        }
        break;
    case XIMG_PAL:
        ConvertPaletteRow(img, src, out);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<uint8_t> XimgToRgba(const XIMG& img) {
    if (!img.HasPixels() || img.width <= 0) {
        return {};
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(img.width) * 4 * static_cast<size_t>(img.height), 0);
    for (int y = 0; y < img.height; ++y) {
        // With height 3, a bottom-up image supplies picture row 0 from stored row 2.
        const int stored = RowsBottomUp(img) ? img.height - 1 - y : y;
        ConvertRow(img, img.Row(stored), rgba.data() + static_cast<size_t>(y) * 4 * img.width);
    }
    return rgba;
}

const char* XimgLayoutName(const XIMG& img) {
    switch (img.format) {
    case XIMG_RGB:
        return "RGB";
    case XIMG_RGBA:
        return "RGBA";
    case XIMG_555:
        return "555";
    case XIMG_PAL:
        return img.bpp == 1 ? "PAL1" : img.bpp == 4 ? "PAL4" : "PAL8";
    case XIMG_BGR:
        return img.bpp == 32 ? "BGR32" : "BGR24";
    default:
        return "?";
    }
}
