/*
 * Draws the parts that the skin's pictures share: text, shadows, cards, gradients, icons and
 * button faces. DrawButtonCell brings them together: FaceColours picks the palette for a style and
 * state, then shadow, border, face, highlight, icon and label are painted in that order, each over
 * the one before. Text and Measure depend on a font kept in file-wide state, so SetFonts has to
 * come before them. Colours carry their alpha in the top byte.
 */
#include "tools/skingen/SkinParts.h"

#include <algorithm>
#include <cmath>

namespace skin {
namespace {

std::string g_regular;
std::string g_bold;
// -1 means nothing has been loaded since SetFonts, so the next UseFont loads a font even if the
// weight is the same as before.
int g_loaded = -1; // 0 regular, 1 bold

} // namespace

void SetFonts(const std::string& regular, const std::string& bold) {
    g_regular = regular;
    g_bold = bold;
    g_loaded = -1;
}

// Loads a font only when the weight changes. Without a bold font, bold text uses the regular one
// and counts as regular, so switching between the two causes no reload.
bool UseFont(bool bold) {
    const int want = bold && !g_bold.empty() ? 1 : 0;
    if (want == g_loaded) {
        return true;
    }
    g_loaded = want;
    return UI_LoadFont(want ? g_bold : g_regular) == 1;
}

void Text(XDC& dc, const char* text, const XRECT& rect, uint32_t colour, int height, unsigned flags,
          bool bold) {
    UseFont(bold);
    dc.SetFontHeight(height);
    dc.SetTextColor(colour);
    dc.DrawText(text, -1, rect, flags);
}

// Selects font and height just as Text does, so a width measured here fits text drawn with the
// same height and weight.
XSIZE Measure(XDC& dc, const char* text, int height, bool bold) {
    UseFont(bold);
    dc.SetFontHeight(height);
    return dc.MeasureText(text);
}

// Blends each byte on its own, alpha included: t = 0 gives a, t = 1 gives b. Black to white at
// 0.18 gives 45.9 per channel, rounded to 46. Keep t within 0 to 1, as a result outside 0 to 255
// would spill into the neighbouring channels.
uint32_t Mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Replaces the alpha the colour already has; the two are not multiplied.
uint32_t WithAlpha(uint32_t colour, uint8_t alpha) {
    return (colour & 0x00FFFFFF) | (uint32_t(alpha) << 24);
}

// Stacks translucent rectangles from the widest to the narrowest. They overlap towards the middle,
// so the shadow grows denser near the shape. With spread 4 and alpha 80 the outermost layer has
// alpha 1 and the innermost 23. The radius grows with each layer to keep the corners parallel, and
// a spread of 0 draws nothing.
void SoftShadow(XDC& dc, const XRECT& rect, double radius, int spread, int dy, uint8_t alpha) {
    for (int i = spread; i >= 1; --i) {
        const double t = 1.0 - double(i) / (spread + 1);
        const uint8_t a = static_cast<uint8_t>(alpha * t * t / 2.2 + 0.5);
        const XRECT r{rect.left - i, rect.top - i + dy, rect.right + i, rect.bottom + i + dy};
        dc.FillRoundRect(r, radius + i, WithAlpha(0xFF0A1424, a));
    }
}

// The border is what remains of the first rectangle after the second covers it, one pixel further
// in. A translucent fill would let the line colour show through the whole card.
void Card(XDC& dc, const XRECT& rect, double radius, uint32_t fill, uint32_t line, int shadow) {
    if (shadow > 0) {
        SoftShadow(dc, rect, radius, shadow, shadow / 3, 70);
    }
    dc.FillRoundRect(rect, radius, line);
    dc.FillRoundRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1},
                     std::max(0.0, radius - 1), fill);
}

// Both end points share the same x, so the colour changes with y alone. HGradient does the same
// along x.
void VGradient(XDC& dc, const XRECT& rect, uint32_t top, uint32_t bottom, double radius) {
    dc.GradientFill({rect.left, rect.top}, {rect.left, rect.bottom}, rect, top, bottom, 0, 0, radius);
}

void HGradient(XDC& dc, const XRECT& rect, uint32_t left, uint32_t right, double radius) {
    dc.GradientFill({rect.left, rect.top}, {rect.right, rect.top}, rect, left, right, 0, 0, radius);
}

namespace {

// The line stays open unless the first point is repeated at the end, as the folder icon does.
void Stroke(XDC& dc, std::initializer_list<XPOINTF> pts, uint32_t colour, double width) {
    dc.SetPen(width, colour);
    dc.DrawPolylineF(pts.begin(), static_cast<int>(pts.size()));
}

} // namespace

// Points are multiples of h, half the icon's size, measured from the centre, so an icon scales
// with s. For s = 22 the arrow of kDown reaches 7.7 pixels to either side. The width w applies to
// stroked icons only; pause, play and eject are filled shapes with corners cut to whole pixels.
void DrawIcon(XDC& dc, Icon icon, double cx, double cy, double s, uint32_t colour, double w) {
    const double h = s / 2;
    switch (icon) {
    case Icon::kNone:
        break;
    case Icon::kChevronLeft:
        Stroke(dc, {{cx + h * 0.35, cy - h * 0.7}, {cx - h * 0.35, cy}, {cx + h * 0.35, cy + h * 0.7}},
               colour, w);
        break;
    case Icon::kChevronRight:
        Stroke(dc, {{cx - h * 0.35, cy - h * 0.7}, {cx + h * 0.35, cy}, {cx - h * 0.35, cy + h * 0.7}},
               colour, w);
        break;
    case Icon::kUp:
        Stroke(dc, {{cx - h * 0.7, cy + h * 0.35}, {cx, cy - h * 0.35}, {cx + h * 0.7, cy + h * 0.35}},
               colour, w);
        break;
    case Icon::kDown:
        Stroke(dc, {{cx - h * 0.7, cy - h * 0.35}, {cx, cy + h * 0.35}, {cx + h * 0.7, cy - h * 0.35}},
               colour, w);
        break;
    case Icon::kHome:
        Stroke(dc, {{cx - h * 0.85, cy - h * 0.05}, {cx, cy - h * 0.8}, {cx + h * 0.85, cy - h * 0.05}},
               colour, w);
        Stroke(dc,
               {{cx - h * 0.6, cy - h * 0.25},
                {cx - h * 0.6, cy + h * 0.75},
                {cx + h * 0.6, cy + h * 0.75},
                {cx + h * 0.6, cy - h * 0.25}},
               colour, w);
        break;
    case Icon::kMinus:
        Stroke(dc, {{cx - h * 0.7, cy + h * 0.1}, {cx + h * 0.7, cy + h * 0.1}}, colour, w);
        break;
    case Icon::kClose:
        Stroke(dc, {{cx - h * 0.6, cy - h * 0.6}, {cx + h * 0.6, cy + h * 0.6}}, colour, w);
        Stroke(dc, {{cx + h * 0.6, cy - h * 0.6}, {cx - h * 0.6, cy + h * 0.6}}, colour, w);
        break;
    case Icon::kFolder:
        Stroke(dc,
               {{cx - h * 0.9, cy + h * 0.7},
                {cx - h * 0.9, cy - h * 0.7},
                {cx - h * 0.25, cy - h * 0.7},
                {cx - h * 0.05, cy - h * 0.45},
                {cx + h * 0.9, cy - h * 0.45},
                {cx + h * 0.9, cy + h * 0.7},
                {cx - h * 0.9, cy + h * 0.7}},
               colour, w);
        Stroke(dc, {{cx - h * 0.9, cy - h * 0.15}, {cx + h * 0.9, cy - h * 0.15}}, colour, w);
        break;
    case Icon::kPause:
        dc.FillRoundRect({int(cx - h * 0.6), int(cy - h * 0.7), int(cx - h * 0.15), int(cy + h * 0.7)}, 1.5,
                         colour);
        dc.FillRoundRect({int(cx + h * 0.15), int(cy - h * 0.7), int(cx + h * 0.6), int(cy + h * 0.7)}, 1.5,
                         colour);
        break;
    case Icon::kPlay: {
        // DrawPolygon takes no colour, so the pen has to carry it.
        dc.SetPen(1.0, colour);
        const XPOINT tri[] = {{int(cx - h * 0.45), int(cy - h * 0.7)},
                              {int(cx + h * 0.7), int(cy)},
                              {int(cx - h * 0.45), int(cy + h * 0.7)}};
        dc.DrawPolygon(tri, 3);
        break;
    }
    case Icon::kCheck:
        Stroke(dc, {{cx - h * 0.6, cy}, {cx - h * 0.15, cy + h * 0.45}, {cx + h * 0.65, cy - h * 0.5}},
               colour, w);
        break;
    case Icon::kEject: {
        dc.SetPen(1.0, colour);
        const XPOINT tri[] = {{int(cx - h * 0.7), int(cy + h * 0.15)},
                              {int(cx), int(cy - h * 0.75)},
                              {int(cx + h * 0.7), int(cy + h * 0.15)}};
        dc.DrawPolygon(tri, 3);
        dc.FillRoundRect({int(cx - h * 0.7), int(cy + h * 0.4), int(cx + h * 0.7), int(cy + h * 0.7)}, 1.0,
                         colour);
        break;
    }
    }
}

namespace {

// A line of 0 means no border, and text colours the icon as well as the label.
struct Colours {
    uint32_t top, bottom, line, text;
};

Colours FaceColours(Style style, int state) {
    using namespace theme;
    switch (style) {
    case Style::kPrimary:
    case Style::kWarn: {
        const bool warn = style == Style::kWarn;
        Colours c{warn ? kWarnTop : kPrimaryTop, warn ? kWarnBottom : kPrimaryBottom, 0, 0xFFFFFFFF};
        if (state == 1) {
            c.top = Mix(c.top, 0xFFFFFFFF, 0.18), c.bottom = Mix(c.bottom, 0xFFFFFFFF, 0.12);
        } else if (state == 2) {
            // Order matters: top is taken from the normal bottom colour before that one changes.
            // Top ends up darker than bottom, which turns the gradient round and makes the face
            // look pushed in.
            c.top = Mix(c.bottom, 0xFF000000, 0.12), c.bottom = Mix(c.bottom, 0xFF000000, 0.05);
        } else if (state == 3) {
            c = {0xFFD3D9E2, 0xFFC4CBD6, 0, 0xFFF4F6F9};
        }
        // Worked out after the state is applied, so the border follows the highlighted, pressed
        // and grey faces too.
        c.line = Mix(c.bottom, 0xFF000000, 0.15);
        return c;
    }
    case Style::kSecondary: {
        Colours c{0xFFFFFFFF, 0xFFF1F4F8, kCardLine, kInk};
        if (state == 1) {
            c = {0xFFF4FFFC, 0xFFE3F8F3, kPrimaryBottom, 0xFF0B7F6D};
        } else if (state == 2) {
            c = {0xFFE2E8F0, 0xFFEDF1F6, 0xFFAAB5C4, kInk};
        } else if (state == 3) {
            c = {0xFFF3F5F8, 0xFFF3F5F8, 0xFFE0E5EC, 0xFFB0B9C6};
        }
        return c;
    }
    case Style::kTitleBar:
    case Style::kTitleClose: {
        const bool close = style == Style::kTitleClose;
        // Alpha 0 tells DrawButtonCell to paint no face, so only the icon shows in the normal and
        // greyed states.
        Colours c{0x00000000, 0x00000000, 0, 0xFFC9D6EA};
        if (state == 1) {
            c = {close ? 0xFFE5484D : 0x33FFFFFF, close ? 0xFFD13438 : 0x33FFFFFF, 0, 0xFFFFFFFF};
        } else if (state == 2) {
            c = {close ? 0xFFB42D31 : 0x1FFFFFFF, close ? 0xFFB42D31 : 0x1FFFFFFF, 0, 0xFFFFFFFF};
        } else if (state == 3) {
            c.text = 0xFF4A5C78;
        }
        return c;
    }
    case Style::kOnDark: {
        Colours c{0xFF223757, 0xFF1A2B45, 0xFF34517B, 0xFFE6EEF8};
        if (state == 1) {
            c = {0xFF2B4670, 0xFF22395B, kAccent, 0xFFFFFFFF};
        } else if (state == 2) {
            c = {0xFF16253C, 0xFF1B2D48, 0xFF34517B, 0xFFCBD7E8};
        } else if (state == 3) {
            c = {0xFF1A2940, 0xFF1A2940, 0xFF243955, 0xFF5D6F8A};
        }
        return c;
    }
    }
    return {};
}

} // namespace

// A state outside 0 to 3 is drawn like the normal one. The cell is not cleared first, so the
// canvas has to be empty there.
void DrawButtonCell(XDC& dc, const XRECT& cell, const Face& face, int state) {
    const Colours c = FaceColours(face.style, state);
    const bool framed = face.style == Style::kPrimary || face.style == Style::kWarn ||
                        face.style == Style::kSecondary || face.style == Style::kOnDark;
    const int press = state == 2 ? 1 : 0;
    XRECT r = cell;
    if (framed) {
        // The lower margin is larger because the shadow is shifted down by 2 pixels and a pressed
        // face moves down by 1.
        r = {cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 5};
        // Pressed and greyed buttons lie flat, without a shadow.
        if (state != 2 && state != 3) {
            SoftShadow(dc, r, face.radius, 4, 2, face.style == Style::kSecondary ? 45 : 80);
        }
        // Moves the whole rectangle, so label and icon, which are placed from r further down, move
        // with the face.
        r.top += press, r.bottom += press;
        if (c.line != 0) {
            dc.FillRoundRect(r, face.radius, c.line);
        }
        VGradient(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, c.top, c.bottom, face.radius - 1);
        if (face.style != Style::kSecondary && state != 3) {
            // A faint highlight along the top edge gives the face some depth.
            dc.GradientFill({0, r.top + 1}, {0, r.top + (r.Height() / 2)},
                            {r.left + 2, r.top + 1, r.right - 2, r.top + r.Height() / 2}, 0x30FFFFFF,
                            0x00FFFFFF, 0, 0, face.radius - 2);
        }
    } else if ((c.top >> 24) != 0) {
        r = {cell.left + 1, cell.top + 4, cell.right - 1, cell.bottom - 6};
        VGradient(dc, r, c.top, c.bottom, 5);
    }
    // Label and icon, centred together.
    const double iconSize =
        face.label ? face.fontHeight * 0.95 : std::min(cell.Width(), cell.Height()) * 0.42;
    const int gap = face.label && face.icon != Icon::kNone ? 8 : 0;
    // Height and weight must match the Text call at the end, or the label would sit off centre.
    const int textW = face.label ? Measure(dc, face.label, face.fontHeight, true).cx : 0;
    const int iconW = face.icon != Icon::kNone ? int(iconSize) : 0;
    const int total = textW + gap + iconW;
    // Take a cell 114 wide, text 30 wide and an icon of 16: r runs from 3 to 111, total is 30 + 8
    // + 16 = 54, and x0 is 3 + 27 = 30. With the icon in front, its centre is at 38 and the text
    // starts at 54.
    const int x0 = r.left + (r.Width() - total) / 2;
    const double cy = r.top + r.Height() / 2.0 + (framed ? 0 : 0);
    if (face.icon != Icon::kNone) {
        const double ix = face.iconAfter ? x0 + textW + gap + iconW / 2.0 : x0 + iconW / 2.0;
        DrawIcon(dc, face.icon, ix, cy, iconSize, c.text, face.label ? 2.2 : 1.8);
    }
    if (face.label) {
        const int tx = face.iconAfter ? x0 : x0 + iconW + gap;
        const int fh = face.fontHeight;
        // The baseline sits a little below the middle so that Hangul looks centred.
        const XRECT tr{tx, int(cy - fh * 0.5) - fh / 8 - 1, tx + textW + 2, int(cy + fh)};
        Text(dc, face.label, tr, c.text, fh, 0, true);
    }
}

} // namespace skin
