// Vehicle pictures, animation strips, popup backgrounds and the small parts of lists and boxes.
#include "tools/skingen/SkinPictures.h"
#include "tools/skingen/SkinParts.h"

#include <cmath>

namespace skin {
namespace {

// Chooses how PaintVehicle draws one kind of vehicle. The bus flag is tested first, so a row with
// both flags set would come out as a bus; with neither flag set the cab gets a closed cargo box.
struct VehicleLook {
    const char* label;
    uint32_t body;
    bool tractor; // a tractor unit with a trailer instead of a box
    bool bus;
};

// The position of a row is the kind number. PaintVehicle wraps the number with a literal 9, so
// kind 10 shows row 1, TRUCK. A row added here stays out of reach until that 9 is changed too, and
// a negative kind would index before the table.
const VehicleLook kLooks[] = {
    {"BIRCH", 0xFF2F80ED, false, false}, {"TRUCK", 0xFF5B6B82, false, false},
    {"VAN", 0xFF13A89E, false, true},    {"TRACTOR", 0xFFEB5757, true, false},
    {"ALDER", 0xFF27AE60, true, false},  {"JX", 0xFFF2994A, false, false},
    {"JZ", 0xFF9B51E0, true, false},     {"JQ", 0xFF2D9CDB, false, true},
    {"JW", 0xFFE0B400, false, false},
};

// Each ring is a square whose corner radius is half its side, which makes it a circle: 30 pixels
// across with radius 15, then 14 with 7, then 6 with 3. The largest goes first because later fills
// cover earlier ones.
void Wheel(XDC& dc, int cx, int cy) {
    dc.FillRoundRect({cx - 15, cy - 15, cx + 15, cy + 15}, 15, 0xFF1F2633);
    dc.FillRoundRect({cx - 7, cy - 7, cx + 7, cy + 7}, 7, 0xFFB8C2D0);
    dc.FillRoundRect({cx - 3, cy - 3, cx + 3, cy + 3}, 3, 0xFF5B6678);
}

} // namespace

// Paints back to front: backdrop, ground shadow, body, windows, wheels, then the chip. The wheels
// come after the body so that they overlap its lower edge.
void PaintVehicle(XDC& dc, int kind) {
    const VehicleLook& look = kLooks[kind % 9];
    dc.FillRoundRect({0, 0, 290, 150}, 14, 0xFFDCE6F2);
    dc.GradientFill({0, 0}, {0, 150}, {1, 1, 289, 149}, 0xFFF7FAFD, 0xFFE3EBF4, 0, 0, 13);
    dc.FillRoundRect({24, 118, 266, 124}, 3, 0x22000000); // ground shadow
    const uint32_t dark = Mix(look.body, 0xFF000000, 0.25);
    if (look.bus) {
        dc.FillRoundRect({40, 50, 252, 116}, 12, look.body);
        dc.FillRoundRect({40, 96, 252, 116}, 6, dark);
        // x runs 56, 90, 124, 158, 192, 226. The sixth pane ends at 252, the right edge of the
        // body, and the taller pane drawn next covers most of it.
        for (int x = 56; x < 230; x += 34) {
            dc.FillRoundRect({x, 60, x + 26, 82}, 4, 0xFFD9ECFA);
        }
        dc.FillRoundRect({226, 60, 248, 94}, 5, 0xFFD9ECFA);
        Wheel(dc, 82, 116);
        Wheel(dc, 212, 116);
    } else {
        // Cab on the right, cargo box or trailer on the left.
        dc.FillRoundRect({186, 46, 252, 110}, 10, look.body);
        dc.FillRoundRect({196, 54, 244, 78}, 5, 0xFFD9ECFA);
        dc.FillRoundRect({186, 92, 252, 110}, 4, dark);
        if (look.tractor) {
            dc.FillRoundRect({30, 64, 180, 100}, 6, 0xFFC9D3E0);
            dc.FillRoundRect({30, 96, 180, 104}, 3, 0xFF8894A6);
            Wheel(dc, 62, 112);
            Wheel(dc, 96, 112);
        } else {
            dc.FillRoundRect({30, 34, 182, 104}, 6, 0xFFF4F6F9);
            dc.FillRoundRect({30, 34, 182, 40}, 3, look.body);
            dc.FillRoundRect({30, 98, 182, 106}, 3, 0xFF8894A6);
            Wheel(dc, 66, 112);
        }
        Wheel(dc, 218, 112);
    }
    // Model chip in the corner.
    const int w = Measure(dc, look.label, 13, true).cx + 18;
    // The chip grows with its label. The 18 pixels added to the measured width leave 9 on either
    // side: a label 40 wide gives w = 58, a chip from 12 to 70 and text from 21 to 61.
    dc.FillRoundRect({12, 10, 12 + w, 32}, 11, 0xCC0B1422);
    Text(dc, look.label, {21, 11, 12 + w, 32}, 0xFFFFFFFF, 13, 0, true);
}

// Draws a single frame into its own cell, so the caller repeats the call for each frame to fill
// the strip. There are as many dots as frames, which makes the last frame lead back into the first
// without a jump.
void PaintSpinnerStrip(XDC& dc, int frame, int frames, int size) {
    // Dots on a ring; the head of the tail moves one step per frame.
    const int dots = frames;
    const double cx = frame * size + size / 2.0, cy = size / 2.0;
    const double ring = size * 0.34, dot = std::max(1.6, size * 0.075);
    for (int i = 0; i < dots; ++i) {
        // Subtracting a quarter turn puts dot 0 at the top; y grows downwards, so rising i goes
        // clockwise.
        const double angle = 2 * M_PI * i / dots - M_PI / 2;
        // Adding dots before the remainder keeps the age from going negative: frame 1, dot 3 of 8
        // gives (1 - 3 + 8) % 8 = 6.
        const int age = (frame - i + dots) % dots; // 0 = head
        const double t = 1.0 - double(age) / dots;
        const double r = dot * (0.65 + 0.5 * t);
        // The square makes the tail fade faster than it shrinks. Of 8 dots, the one with age 4 has
        // t = 0.5, radius 0.9 × dot and alpha 93; the head reaches 40 + 215 = 255, the most a byte
        // can hold.
        const uint32_t colour = WithAlpha(theme::kPrimaryTop, uint8_t(40 + 215 * t * t));
        const double x = cx + ring * std::cos(angle), y = cy + ring * std::sin(angle);
        dc.FillRoundRect({int(std::lround(x - r)), int(std::lround(y - r)), int(std::lround(x + r)),
                          int(std::lround(y + r))},
                         r, colour);
    }
}

// The 8-pixel margin leaves room for the shadow's spread. The gradient lies one pixel inside the
// line-coloured shape, with a radius one smaller, so an even border remains visible.
void PaintWaitPopup(XDC& dc, int w, int h) {
    SoftShadow(dc, {8, 8, w - 8, h - 8}, 16, 8, 3, 120);
    dc.FillRoundRect({8, 8, w - 8, h - 8}, 16, theme::kNavyLine);
    dc.GradientFill({0, 8}, {0, h - 8}, {9, 9, w - 9, h - 9}, theme::kNavy700, theme::kNavy800, 0, 0, 15);
    dc.FillRoundRect({w / 2 - 40, 18, w / 2 + 40, 22}, 2, theme::kAccent);
}

void PaintMessageBox(XDC& dc, int w, int h) {
    dc.FillRoundRect({0, 0, w, h}, 16, theme::kNavyLine);
    dc.FillRoundRect({1, 1, w - 1, h - 1}, 15, theme::kCard);
    // Title strip (white title text) and a light body for the lines.
    dc.GradientFill({0, 0}, {w, 54}, {1, 1, w - 1, 54}, theme::kNavy700, theme::kNavy800, 0, 0, 15);
    // The gradient has rounded lower corners as well. This flat fill squares them off, so that the
    // strip meets the accent line along its full width.
    dc.FillRect({1, 40, w - 1, 54}, theme::kNavy800);
    dc.FillRect({1, 54, w - 1, 56}, theme::kAccent);
    dc.FillRoundRect({18, 18, 26, 26}, 4, theme::kAccent);
}

void PaintCheckBox(XDC& dc, int cell, int size) {
    // Cells: 0 off, 1 on, 2 pressed, 3 disabled, 4 disabled off, 5 disabled on.
    const int x = cell * size;
    // Pressed is drawn with the tick, like on. Cells 3 and 4 satisfy the same conditions and look
    // alike.
    const bool on = cell == 1 || cell == 2 || cell == 5;
    const bool disabled = cell >= 3;
    const XRECT box{x + 2, 2, x + size - 2, size - 2};
    uint32_t line = disabled ? 0xFF5D6F8A : 0xFFA9BBD6;
    uint32_t fill = disabled ? 0xFF1E2F4A : 0xFF22385A;
    if (on) {
        line = fill = disabled ? 0xFF3D6E67 : theme::kPrimaryTop;
    }
    if (cell == 2) {
        // Must follow the block above, which sets both colours: pressed replaces the fill alone
        // and keeps the lighter border.
        fill = theme::kPrimaryBottom;
    }
    dc.FillRoundRect(box, 4, line);
    dc.FillRoundRect({box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, 2.5, fill);
    if (on) {
        DrawIcon(dc, Icon::kCheck, x + size / 2.0, size / 2.0, size * 0.62,
                 disabled ? 0xFFA0B0C4 : 0xFFFFFFFF, 2.2);
    }
}

void PaintScrollArrow(XDC& dc, bool up, bool more, int size) {
    dc.FillRoundRect({1, 1, size - 1, size - 1}, 5, more ? theme::kPrimaryTop : 0xFFE3E8EF);
    DrawIcon(dc, up ? Icon::kUp : Icon::kDown, size / 2.0, size / 2.0, size * 0.6,
             more ? 0xFFFFFFFF : 0xFF8391A6, 2.0);
}

void PaintScrollPart(XDC& dc, bool thumb, int w, int h) {
    const XRECT r{w / 2 - 3, 1, w / 2 + 3, h - 1};
    dc.FillRoundRect(r, 3, thumb ? 0xFF9AA8BC : 0xFFE6EBF1);
}

void PaintListBackground(XDC& dc, int w, int h, int rows) {
    dc.FillRoundRect({0, 0, w, h}, 6, theme::kCardLine);
    dc.FillRoundRect({1, 1, w - 1, h - 1}, 5, 0xFFFFFFFF);
    for (int i = 1; i < rows; ++i) {
        // Multiplying before dividing stops rounding errors from adding up: h = 100 with 3 rows
        // gives lines at 33 and 66. With 0 or 1 rows the loop body never runs, so there is no
        // division by zero.
        dc.HLine(8, w - 9, h * i / rows, 0xFFEDF1F5);
    }
}

} // namespace skin
