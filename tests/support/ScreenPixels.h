#pragma once
// Reading the screen buffer back in rendering tests: one pixel as 0xRRGGBB, and how many pixels of
// an area are near a colour (text and bars drawn in a known colour).
#include <cstdint>
#include <cstdlib>

#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XTypes.h"

namespace testsupport {

inline uint32_t Pixel(int x, int y) {
    const uint8_t* p = Screen_Rows()[y] + x * 3;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

inline int CountNear(const XRECT& r, uint32_t rgb) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = Pixel(x, y);
            int d = 0;
            for (int shift : {0, 8, 16})
                d += std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF));
            count += d < 60;
        }
    }
    return count;
}

} // namespace testsupport
