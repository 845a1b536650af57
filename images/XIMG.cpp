/*
 * Finds the colour table in a palette image's block, behind the row pointers and info header; the
 * header's bit count (offset 14) and colours-used field (offset 32) determine its length.
 */
#include "images/XIMG.h"

#include "images/BmpLayout.h"

const uint8_t* XIMG::Palette() const {
    if (format != XIMG_PAL || !HasPixels()) {
        return nullptr;
    }
    return pixels.get() + static_cast<size_t>(height) * sizeof(uint8_t*) + kBmpInfoHeaderSize;
}

int XIMG::PaletteCount() const {
    if (format != XIMG_PAL || !HasPixels()) {
        return 0;
    }
    const uint8_t* info = pixels.get() + static_cast<size_t>(height) * sizeof(uint8_t*);
    return static_cast<int>(BmpColourCount(ReadLe16(info + 14), ReadLe32(info + 32)));
}
