#pragma once
// Drawing helpers of the skin generator: fonts, text, soft shadows, cards, icons and button faces
// in the theme's palette.
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"

#include <string>

namespace skin {

// The regular and bold TrueType files the pictures are lettered with.
void SetFonts(const std::string& regular, const std::string& bold);
bool UseFont(bool bold);

void Text(XDC& dc, const char* text, const XRECT& rect, uint32_t colour, int height, unsigned flags = 0,
          bool bold = false);
XSIZE Measure(XDC& dc, const char* text, int height, bool bold = false);

// A soft drop shadow under a rounded rectangle: stacked translucent layers growing outwards.
void SoftShadow(XDC& dc, const XRECT& rect, double radius, int spread, int dy, uint8_t alpha);
// A rounded card with a shadow, a fill and a one-pixel border.
void Card(XDC& dc, const XRECT& rect, double radius, uint32_t fill, uint32_t line, int shadow = 10);
// A rounded rectangle filled with a vertical gradient.
void VGradient(XDC& dc, const XRECT& rect, uint32_t top, uint32_t bottom, double radius = 0);
void HGradient(XDC& dc, const XRECT& rect, uint32_t left, uint32_t right, double radius = 0);

// Stroked icons centred at (cx, cy) within a box of `size` pixels.
enum class Icon {
    kNone,
    kChevronLeft,
    kChevronRight,
    kHome,
    kMinus,
    kClose,
    kFolder,
    kPause,
    kPlay,
    kCheck,
    kUp,
    kDown,
    kEject
};
void DrawIcon(XDC& dc, Icon icon, double cx, double cy, double size, uint32_t colour, double width = 2.0);

// Button faces. A sheet holds one cell per state side by side: 0 normal, 1 selected (hover,
// keyboard, checked), 2 pressed, 3 disabled.
enum class Style { kPrimary, kWarn, kSecondary, kTitleBar, kTitleClose, kOnDark };
struct Face {
    Style style = Style::kPrimary;
    const char* label = nullptr;
    Icon icon = Icon::kNone;
    bool iconAfter = false; // icon right of the label
    int fontHeight = 18;
    double radius = 10;
};
void DrawButtonCell(XDC& dc, const XRECT& cell, const Face& face, int state);

uint32_t Mix(uint32_t a, uint32_t b, double t); // a → b by t in 0..1 (alpha included)
uint32_t WithAlpha(uint32_t colour, uint8_t alpha);

} // namespace skin
