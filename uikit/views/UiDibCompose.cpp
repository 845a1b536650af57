/*
 * Moves 24-bit pixels between a picture and a drawing context, in either direction, without
 * conversion or blending. Both directions clip the picture's rectangle, placed at (x, y), to the
 * context and then copy it row by row, three bytes a pixel.
 */
#include "uikit/views/UiDibCompose.h"

#include <algorithm>
#include <cstring>

#include "uikit/draw/XDC.h"

namespace {

struct Span {
    int x0, x1, y0, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The result is in context coordinates. A picture 100 wide at x = -10 on a context 640 wide gives
// x0 = 0 and x1 = 90.
Span Overlap(const XDIB& dib, const XDC& dc, int x, int y) {
    return Span{std::max(0, x), std::min(dc.Width(), x + dib.Width()), std::max(0, y),
                std::min(dc.Height(), y + dib.Height())};
}

} // namespace

void UI_CaptureDib(XDIB& dib, const XDC& source, int x, int y) {
    if (!source.IsBound() || dib.Width() <= 0) {
        return;
    }
    Span s = Overlap(dib, source, x, y);
    // Must come before the byte count: a negative width cast to size_t would become a huge copy
    // length.
    if (s.Empty()) {
        return;
    }
    size_t bytes = static_cast<size_t>(s.x1 - s.x0) * 3;
    for (int sy = s.y0; sy < s.y1; ++sy) {
        std::memcpy(dib.Row(sy - y) + static_cast<size_t>(s.x0 - x) * 3,
                    source.Row(sy) + static_cast<size_t>(s.x0) * 3, bytes);
    }
}

void UI_ComposeDib(const XDIB& dib, XDC& target, int x, int y) {
    if (!target.IsBound() || dib.Width() <= 0) {
        return;
    }
    int x0 = std::max(0, x);
    int x1 = std::min(target.Width(), x + dib.Width());
    int y0 = std::max(0, y);
    int y1 = std::min(target.Height(), y + dib.Height());
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    size_t bytes = static_cast<size_t>(x1 - x0) * 3;
    for (int ty = y0; ty < y1; ++ty) {
        // Subtracting x turns context columns into picture columns: with x = -10 and x0 = 0 the
        // copy starts at picture column 10.
        const uint8_t* src = dib.Row(ty - y) + static_cast<size_t>(x0 - x) * 3;
        std::memcpy(target.Row(ty) + static_cast<size_t>(x0) * 3, src, bytes);
    }
}
