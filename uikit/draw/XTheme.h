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

// Text and marks on the screens.
constexpr uint32_t kWhite = 0xFFFFFFFF;         // texts on dark panels and on buttons
constexpr uint32_t kBlack = 0xFF000000;         // texts on the start screen's picture buttons
constexpr uint32_t kPen = 0xFFDEDEDE;           // the start screen's pen
constexpr uint32_t kDimmedText = 0x7FDEDEDE;    // a control's text while it is off
constexpr uint32_t kPressedText = 0xFFF2F4F7;   // a picture button's text while pressed
constexpr uint32_t kSoftText = 0xFFB8C4D6;      // the wait popup's elapsed time
constexpr uint32_t kHalo = 0x40FFFFFF;          // the wait popup's close mark
constexpr uint32_t kHeading = 0xFFE7B687;       // column headings on dark panels
constexpr uint32_t kAlert = 0xFF8B0041;         // failures and headlines on light areas
constexpr uint32_t kDone = 0xFF1F7A4D;          // a medium removed safely
constexpr uint32_t kFileList = 0xFF8A5A5A;      // the names of files that failed
constexpr uint32_t kNote = 0xFF94736A;          // the update screen's note line
constexpr uint32_t kStatus = 0xFF83382D;        // the update screen's status line
constexpr uint32_t kTotalText = 0xFFFF5A00;     // the whole run's progress line
constexpr uint32_t kCurrentText = 0xFF82382C;   // the current file's progress line
constexpr uint32_t kVehicleHint = 0xFF0000FF;   // the vehicle selection's hint
constexpr uint32_t kRecordHint = 0xFF793429;    // the medium record's hint
constexpr uint32_t kChooserGround = 0xFF808080; // the drive chooser's background
constexpr uint32_t kRowCurrent = 0x6035FFC4;    // a list's current row
constexpr uint32_t kRowPressed = 0x9035FFC4;    // a list's pressed row

} // namespace theme

// A progress bar in theme colours: a rounded frame over the rectangle (right and bottom
// exclusive) and a fill of percent (clamped to 0..100) of its width, at least kBarMinFill
// pixels once above 0.
void DrawThemeProgressBar(XDC& dc, const XRECT& rect, int percent);
