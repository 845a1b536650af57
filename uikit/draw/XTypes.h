#pragma once
// Small geometry records shared by the drawing layer and everything drawn through it.
// Rectangles are left, top, right, bottom in screen-buffer pixels; which edges are inclusive is
// said by each operation that takes one.
#include <cstdint>

struct XRECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const XRECT&) const = default;
};

struct XPOINT {
    int x = 0;
    int y = 0;
};

struct XPOINTF {
    double x = 0;
    double y = 0;
};

struct XSIZE {
    int cx = 0;
    int cy = 0;
};

// 32-bit colours are 0xAARRGGBB. A GDI-style colour value (0x00BBGGRR) converts with this.
constexpr uint32_t XRGB(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
constexpr uint32_t XColorFromGdi(uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
// A 24-bit colour to the toolkit's 5-5-5 form: the top five bits of each component.
constexpr uint16_t XColorTo555(uint32_t argb) {
    return uint16_t((((argb >> 19) & 0x1F) << 10) | (((argb >> 11) & 0x1F) << 5) | ((argb >> 3) & 0x1F));
}
