#pragma once
// The default skin's palette and the few theme-drawn parts that have no picture (progress bars).
// The skin generator paints the pack with these same values, so screens that draw parts in theme
// colours match the pictures around them.
#include "uikit/draw/XTypes.h"

#include <cstdint>

class XDC;

namespace theme {

// Dark panels (title bands, top and bottom bands, info panels): white and kAccent text on them.
constexpr uint32_t kNavy900 = 0xFF0B1422;
constexpr uint32_t kNavy800 = 0xFF111D31;
constexpr uint32_t kNavy700 = 0xFF182842;
constexpr uint32_t kNavy600 = 0xFF213656;
constexpr uint32_t kNavyLine = 0xFF2E4A72;
constexpr uint32_t kAccent = 0xFF35FFC4; // the mint of values shown on dark panels
// Light areas (cards on the bodies): dark reds, oranges and ink text on them.
constexpr uint32_t kSurface = 0xFFEDF1F6;
constexpr uint32_t kCard = 0xFFFFFFFF;
constexpr uint32_t kCardLine = 0xFFD5DDE8;
constexpr uint32_t kInk = 0xFF1C2636;
constexpr uint32_t kMuted = 0xFF6B778A;
// Buttons.
constexpr uint32_t kPrimaryTop = 0xFF1CC9A8;
constexpr uint32_t kPrimaryBottom = 0xFF0E9C86;
constexpr uint32_t kWarnTop = 0xFFFFB23F;
constexpr uint32_t kWarnBottom = 0xFFEA8A12;
constexpr uint32_t kDisabled = 0xFFB7C0CC;
// Progress bars (frame and fill), drawn on the light card.
constexpr uint32_t kBarTrack = 0xFFE3E8EF;
constexpr uint32_t kBarFrame = 0xFFC3CCD8;
constexpr uint32_t kBarFillStart = 0xFFFF9A3C;
constexpr uint32_t kBarFillEnd = 0xFFE0522C;
constexpr int kBarMinFill = 6; // a bar above 0 % shows at least this much fill

} // namespace theme

// A progress bar in theme colours: a rounded frame over the rectangle (right and bottom
// exclusive) and a fill of percent (clamped to 0..100) of its width, at least kBarMinFill
// pixels once above 0.
void DrawThemeProgressBar(XDC& dc, const XRECT& rect, int percent);
