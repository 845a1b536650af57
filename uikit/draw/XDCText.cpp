// Text of XDC: narrow text decoded into a fixed buffer, laid out with the glyph cache's advances
// and drawn as 8-bit coverage masks in the text colour.
#include "uikit/draw/NarrowText.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDCRenderer.h"
#include "uikit/draw/XFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One character's code point; a surrogate pair advances i by one more.
unsigned CodeAt(const char16_t* text, int count, int& i) {
    // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner
    // is returned unchanged as a single unit, and i then stays put.
    const unsigned c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
        const unsigned low = text[i + 1];
        if (low >= 0xDC00 && low < 0xE000) {
            ++i;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

// A negative or overlong length selects the whole view, so callers can cast the result to size_t
// and pass it to substr.
int LengthOf(std::string_view text, int length) {
    if (length < 0 || static_cast<size_t>(length) > text.size()) {
        return static_cast<int>(text.size());
    }
    return length;
}

} // namespace

// The font engines are shared by every XDC, so another context may have left a different size in
// them. Measuring and drawing both call this before they look up a glyph.
void XDC::ApplyFont() {
    FontSetSize(m_fontHeight, m_fontHeight * m_fontWidthScale);
}

// Line breaks add no width, so text of several lines yields the sum of all its lines. Fractions
// are kept until the final rounding, and characters without a glyph count as nothing.
int XDC::MeasureText16(const char16_t* text, int count) {
    XFontState& f = Font();
    if (!f.loaded || text == nullptr) {
        return 0;
    }
    ApplyFont();
    double width = 0;
    for (int i = 0; i < count && i < kMaxTextChars; ++i) {
        const unsigned code = CodeAt(text, count, i);
        if (code == '\r' || code == '\n') {
            continue;
        }
        if (const agg::glyph_cache* gl = f.greyCache.glyph(code)) {
            width += gl->advance_x;
        }
    }
    return static_cast<int>(std::lround(width));
}

int XDC::DrawText16(const char16_t* text, int count, const XRECT& rect, unsigned flags, int margin,
                    const int* byteOffsets, int* stopIndex, int lineAdvance) {
    (void)byteOffsets;
    if (stopIndex != nullptr) {
        *stopIndex = -1;
    }
    XFontState& f = Font();
    if (!f.loaded || text == nullptr || !IsBound()) {
        return 0;
    }
    count = std::min(count, kMaxTextChars);
    ApplyFont();
    const int fh = static_cast<int>(m_fontHeight);
    int x = rect.left + margin;
    if (flags & XDT_HCENTER) {
        // The shift rounds down for text wider than the rectangle: 5 pixels too many give an
        // offset of -3, where a division would give -2. Centring wins when both horizontal flags
        // are set.
        x = rect.left + ((rect.Width() - MeasureText16(text, count)) >> 1);
    } else if (flags & XDT_RIGHT) {
        x = rect.right - MeasureText16(text, count) - margin;
    }
    // y is the baseline, not the top of the text. Centring a height of 20 in a rectangle of 30
    // puts it at top + 20 + 5.
    int y = rect.top + fh;
    if (flags & XDT_VCENTER) {
        y += (rect.Height() - fh) / 2;
    } else if (flags & XDT_BOTTOM) {
        y = rect.bottom - margin;
    }
    const bool measure = (flags & XDT_MEASURE) != 0;
    // Has to run before the colour and clip are set below: the shadow goes through this same
    // method and leaves its own colour in the shared solid renderer.
    if ((flags & XDT_SHADOW) && !measure) {
        DrawTextShadow(text, count, rect, flags, margin, byteOffsets);
    }
    const int advance = lineAdvance > 0 ? lineAdvance : fh;
    Renderer& r = *m_renderer;
    // Glyphs may reach a little past the rectangle (shadows, descenders under a bottom baseline).
    const XRECT saved = m_clip;
    if (!measure) {
        // SetClip replaces the box and limits it only to the bounds, so the caller's box is
        // intersected here by hand; otherwise text could appear outside it.
        SetClip({std::max(rect.left - 2, saved.left), std::max(rect.top - 2, saved.top),
                 std::min(rect.right + 3, saved.right), std::min(rect.bottom + fh / 3 + 3, saved.bottom)});
        r.solid.color(ToAgg(m_textColor));
    }
    // The pen stays fractional, so rounding errors do not build up along a line.
    double penX = x;
    int penY = y;
    int lines = 1;
    const bool wrap = (flags & XDT_WRAP) != 0;
    for (int i = 0; i < count; ++i) {
        // Index of the character's first unit. CodeAt may move i on to a low surrogate, and a stop
        // position must not split the pair.
        const int first = i;
        const unsigned code = CodeAt(text, count, i);
        if (code == '\r' || (code == '\t' && wrap)) {
            continue;
        }
        if (code == '\n') {
            if (wrap) {
                penX = x, penY += advance, ++lines;
                // The line just opened has its baseline below the rectangle. The stop index points
                // past the line feed, so a continuation does not begin with an empty line, and the
                // unused line is taken off the count.
                if (!measure && penY > rect.bottom) {
                    if (stopIndex)
                        *stopIndex = first + 1;
                    --lines;
                    break;
                }
            }
            continue;
        }
        const agg::glyph_cache* gl = f.greyCache.glyph(code);
        if (gl == nullptr) {
            continue;
        }
        // The penX > x test keeps a glyph wider than the rectangle on its line; without it, such a
        // glyph at the start of a line would leave a blank line above it.
        if (wrap && penX + gl->advance_x > rect.right && penX > x) {
            penX = x, penY += advance, ++lines;
        }
        // The first line is drawn even if it is taller than the rectangle. With bottom at 40 and
        // an advance of 19, baselines fall at 19, 38 and 57, so the third line is dropped and 38
        // is returned. Measuring skips the vertical test and so covers the full height. Unwrapped
        // text ends once the pen has passed the right edge.
        if ((!measure && penY > rect.bottom && lines > 1) || penX > rect.right) {
            if (stopIndex)
                *stopIndex = first;
            if (penY > rect.bottom && lines > 1)
                --lines;
            break;
        }
        // Blank glyphs (spaces) carry an empty bounding box and no coverage: nothing to render.
        if (!measure && gl->data_size > 0 && gl->bounds.x1 <= gl->bounds.x2) {
            // Points the cache's shared adaptor at this glyph and pen position, so it must
            // directly precede the rendering call that reads it.
            f.greyCache.init_embedded_adaptors(gl, penX, penY);
            agg::render_scanlines(f.greyCache.gray8_adaptor(), f.greyCache.gray8_scanline(), r.solid);
        }
        penX += gl->advance_x;
    }
    if (!measure) {
        SetClip(saved);
    }
    return lines * advance;
}

void XDC::DrawTextShadow(const char16_t* text, int count, const XRECT& rect, unsigned flags, int margin,
                         const int* byteOffsets) {
    static constexpr int kOffsets[3][2] = {{2, 0}, {2, 2}, {1, 1}};
    const uint32_t colour = m_textColor;
    // DrawText16 takes its colour from m_textColor, so the shadow colour is swapped in for the
    // three copies and the old one put back afterwards.
    m_textColor = m_shadowColor;
    // Without clearing this flag each copy would ask for a shadow of its own and the recursion
    // would not end.
    const unsigned plain = flags & ~static_cast<unsigned>(XDT_SHADOW);
    for (const auto& o : kOffsets) {
        const XRECT shifted{rect.left + o[0], rect.top + o[1], rect.right + o[0], rect.bottom + o[1]};
        DrawText16(text, count, shifted, plain, margin, byteOffsets, nullptr, 0);
    }
    m_textColor = colour;
}

int XDC::DrawText(std::string_view text, int length, const XRECT& rect, unsigned flags, int margin) {
    char16_t wide[kMaxTextChars];
    const int count = DecodeNarrowText(text.substr(0, static_cast<size_t>(LengthOf(text, length))), wide,
                                       nullptr, kMaxTextChars);
    return DrawText16(wide, count, rect, flags, margin);
}

int XDC::DrawText(const char* text, int length, const XRECT& rect, unsigned flags, int margin) {
    if (text == nullptr) {
        return 0;
    }
    // strnlen stops at the terminator or at length, whichever comes first, so a buffer without a
    // terminator is read no further than length.
    const size_t n = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
    return DrawText(std::string_view(text, n), -1, rect, flags, margin);
}

int XDC::DrawTextOutlined(std::string_view text, int length, const XRECT& rect, uint32_t outlineColour,
                          unsigned flags, bool thick) {
    const uint32_t colour = SetTextColor(outlineColour);
    const int d = thick ? 2 : 1;
    const unsigned plain = flags & ~static_cast<unsigned>(XDT_SHADOW);
    // Stepping by d visits -d, 0 and d on each axis, nine positions less the centre. The shadow
    // flag is dropped for the outline and for the final text too.
    for (int dy = -d; dy <= d; dy += d) {
        for (int dx = -d; dx <= d; dx += d) {
            if (dx != 0 || dy != 0) {
                DrawText(text, length, {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy},
                         plain);
            }
        }
    }
    SetTextColor(colour);
    return DrawText(text, length, rect, plain);
}

int XDC::DrawTextBold(std::string_view text, int length, const XRECT& rect, unsigned flags, bool wide) {
    // Both side edges move together, so the width, and with it alignment and wrapping, is the same
    // in every copy.
    DrawText(text, length, {rect.left - 1, rect.top, rect.right - 1, rect.bottom}, flags);
    if (wide) {
        DrawText(text, length, {rect.left + 1, rect.top, rect.right + 1, rect.bottom}, flags);
    }
    return DrawText(text, length, rect, flags);
}

void XDC::DrawTextHalo(std::string_view text, const XRECT& rect, uint32_t haloColour, unsigned flags) {
    static constexpr int kOffsets[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, 0}, {1, 0}};
    const uint32_t colour = SetTextColor(haloColour);
    for (const auto& o : kOffsets) {
        DrawText(text, -1, {rect.left + o[0], rect.top + o[1], rect.right + o[0], rect.bottom + o[1]}, flags);
    }
    SetTextColor(colour);
}

XSIZE XDC::MeasureText(std::string_view text, int length) {
    char16_t wide[kMaxTextChars];
    const int count = DecodeNarrowText(text.substr(0, static_cast<size_t>(LengthOf(text, length))), wide,
                                       nullptr, kMaxTextChars);
    // Needs no bound buffer. Without a loaded font the width is 0, but the height is still
    // reported.
    return {MeasureText16(wide, count), static_cast<int>(m_fontHeight)};
}

int XDC::DrawTextWrapped(std::string_view text, const XRECT& rect, unsigned flags, int start, int* stopAt) {
    if (stopAt != nullptr) {
        *stopAt = -1;
    }
    // A start at or past the end returns 0 with *stopAt at -1, which ends a caller's paging loop.
    if (start < 0 || static_cast<size_t>(start) >= text.size()) {
        return 0;
    }
    char16_t wide[kMaxTextChars];
    // One entry more than there are characters: a stop after a final line feed gives an index
    // equal to count.
    int offsets[kMaxTextChars + 1];
    int consumed = 0;
    const std::string_view rest = text.substr(static_cast<size_t>(start));
    const int count = DecodeNarrowText(rest, wide, offsets, kMaxTextChars, &consumed);
    // A font height of 19 gives 25 on a target 800 pixels wide and 21 on one of 320.
    const int advance = static_cast<int>(m_fontHeight) + 2 + (Width() > 480 ? 4 : 0);
    int stopIndex = -1;
    const int covered = DrawText16(wide, count, rect, flags | XDT_WRAP, 0, offsets, &stopIndex, advance);
    if (stopAt != nullptr) {
        // A stop inside the rectangle comes before the decoding limit, since it lies earlier in
        // the text.
        if (stopIndex >= 0) {
            *stopAt = start + offsets[stopIndex];
        } else if (static_cast<size_t>(consumed) < rest.size() &&
                   rest[static_cast<size_t>(consumed)] != '\0') {
            *stopAt = start + consumed; // cut at the 256-character limit: the next call goes on here
        }
    }
    return covered;
}
