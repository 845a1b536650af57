/*
 * Draws into 24-bit pixels owned by the caller. Polylines, polygons and rounded shapes take the
 * AGG route: a method builds the outline, puts it into the shared rasterizer and lets RenderPath
 * fill it. FillRect, FillBlack, HLine and Line write the bytes directly. Both routes keep to
 * m_clip, which SetClip holds within the bitmap. BindPixels must come first, and each call of it
 * with valid arguments puts pen, colours, font and clip back to their defaults.
 */
#include "uikit/draw/XDC.h"

#include "uikit/draw/XDCRenderer.h"

#include <agg_conv_stroke.h>
#include <agg_rounded_rect.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Rectangles that do not meet would give a right edge left of the left one; this is turned into
// XRECT{}, so an empty result has one form.
XRECT Intersect(const XRECT& a, const XRECT& b) {
    XRECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        r = XRECT{};
    }
    return r;
}

// Writes or blends one pixel (B, G, R in memory) with d + ((a × (s − d)) >> 8) per component.
inline void PutPixel(uint8_t* p, uint32_t colour) {
    const int a = static_cast<int>(colour >> 24);
    const int s[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                      static_cast<int>((colour >> 16) & 0xFF)};
    // Opaque colours need their own path because the shift by 8 falls short of the source: 200
    // over 0 with alpha 255 gives 51000 >> 8 = 199.
    if (a == 0xFF) {
        p[0] = static_cast<uint8_t>(s[0]);
        p[1] = static_cast<uint8_t>(s[1]);
        p[2] = static_cast<uint8_t>(s[2]);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        p[k] = static_cast<uint8_t>(p[k] + ((a * (s[k] - p[k])) >> 8));
    }
}

} // namespace

XDC::XDC() : m_renderer(std::make_unique<Renderer>()) {}

XDC::~XDC() = default;

void XDC::SetPen(double width, uint32_t colour) {
    m_penWidth = width;
    m_penColor = colour;
    m_flags &= ~1u;
}

void XDC::SetPen(int width, uint32_t colour) {
    SetPen(static_cast<double>(width), colour);
}

void XDC::BindPixels(uint8_t* pixels, uint8_t* const* rows, int width, int height, int stride) {
    // A row needs three bytes per pixel, so a width of 5 needs a stride of at least 15; a negative
    // stride is refused as well. Bad arguments also drop the earlier binding, so nothing goes on
    // drawing into the old pixels.
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 3) {
        Release();
        return;
    }
    m_pixels = pixels;
    m_rows = rows;
    m_stride = stride;
    m_bounds = {0, 0, width, height};
    m_renderer->rbuf.attach(pixels, static_cast<unsigned>(width), static_cast<unsigned>(height), stride);
    m_renderer->pixf.attach(m_renderer->rbuf);
    m_renderer->base.attach(m_renderer->pixf);
    m_penWidth = 1.0;
    m_penColor = 0xFF000000;
    m_textColor = 0xFF000000;
    m_shadowColor = 0xFF000000;
    m_fontWidthScale = 1.0;
    m_bkMode = 1;
    // Needs m_bounds and the attached renderer from above, since it sets the clip from the one and
    // passes it to the other.
    ResetClip();
    SetFontHeight(2);
}

// The AGG objects stay attached to the old pixels; the emptied clip is what makes RenderPath drop
// a shape before rendering it.
void XDC::Release() {
    m_pixels = nullptr;
    m_rows = nullptr;
    m_stride = 0;
    m_bounds = XRECT{};
    m_clip = XRECT{};
}

void XDC::SetClip(const XRECT& rect) {
    m_clip = Intersect(rect, m_bounds);
    if (m_clip.IsEmpty()) {
        // AGG's clip box is inclusive; an inverted box clips everything away.
        m_renderer->base.clip_box(1, 1, 0, 0);
    } else {
        // Our right and bottom are exclusive, so {0, 0, 100, 50} becomes the box 0, 0, 99, 49.
        m_renderer->base.clip_box(m_clip.left, m_clip.top, m_clip.right - 1, m_clip.bottom - 1);
    }
}

void XDC::ResetClip() {
    SetClip(m_bounds);
}

uint32_t XDC::SetTextColor(uint32_t colour) {
    const uint32_t old = m_textColor;
    m_textColor = colour;
    return old;
}

uint32_t XDC::SetShadowColor(uint32_t colour) {
    const uint32_t old = m_shadowColor;
    m_shadowColor = colour;
    return old;
}

void XDC::SetFontHeight(int index) {
    // Small values choose a preset, with negative ones taken as preset 0; from kPresetFontCount
    // upwards the value is itself the height.
    m_fontHeight = index < kPresetFontCount ? GetPresetFontHeight(std::max(index, 0)) : index;
}

void XDC::SetFontWidthScale(double scale) {
    m_fontWidthScale = scale > 0 ? scale : 1.0;
}

// Fills what the caller has left in the rasterizer and empties it again. With the even-odd rule an
// area covered twice stays open, with non-zero it is filled when both outlines run the same way
// round.
void XDC::RenderPath(void* path, uint32_t colour, bool nonZero) {
    (void)path;
    if (!IsBound() || m_clip.IsEmpty()) {
        // The shape is discarded even when nothing can be drawn, so it does not linger in the
        // shared rasterizer.
        m_renderer->ras.reset();
        return;
    }
    Renderer& r = *m_renderer;
    r.ras.filling_rule(nonZero ? agg::fill_non_zero : agg::fill_even_odd);
    r.solid.color(ToAgg(colour));
    agg::render_scanlines(r.ras, r.sl, r.solid);
    r.ras.reset();
}

void XDC::DrawPolyline(const XPOINT* points, int count) {
    if (points == nullptr || count < 2 || !IsBound()) {
        return;
    }
    Renderer& r = *m_renderer;
    r.path.remove_all();
    // Through pixel centres, so that one-pixel lines along the grid stay crisp.
    r.path.move_to(points[0].x + 0.5, points[0].y + 0.5);
    for (int i = 1; i < count; ++i) {
        r.path.line_to(points[i].x + 0.5, points[i].y + 0.5);
    }
    agg::conv_stroke<agg::path_storage> stroke(r.path);
    // A thin pen is kept at half a pixel or more, so that width 0 still leaves a mark.
    stroke.width(m_penWidth < 2 ? std::max(m_penWidth, 0.5) : m_penWidth);
    // Square caps add half the width at both ends: a one-pixel line from x 3 to 7 runs between
    // centres 3.5 and 7.5 and so covers 3 to 8, with both end pixels full.
    stroke.line_cap(m_penWidth < 2 ? agg::square_cap : agg::butt_cap);
    r.ras.reset();
    // The rasterizer clips by edge coordinates, not pixels, so right and bottom go in without the
    // 1 that SetClip takes off.
    r.ras.clip_box(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    r.ras.add_path(stroke);
    RenderPath(nullptr, m_penColor);
}

// Takes the points as they are plus (dx, dy), without DrawPolyline's shift to pixel centres.
// extraWidth widens the pen for this call only, and a negative one is ignored.
void XDC::DrawPolylineF(const XPOINTF* points, int count, double dx, double dy, double extraWidth) {
    if (points == nullptr || count < 2 || !IsBound()) {
        return;
    }
    Renderer& r = *m_renderer;
    r.path.remove_all();
    r.path.move_to(points[0].x + dx, points[0].y + dy);
    for (int i = 1; i < count; ++i) {
        r.path.line_to(points[i].x + dx, points[i].y + dy);
    }
    agg::conv_stroke<agg::path_storage> stroke(r.path);
    const double width = m_penWidth + (extraWidth > 0 ? extraWidth : 0);
    stroke.width(width);
    stroke.inner_miter_limit(0.6);
    // The choice goes by the total width: pen 3 with 2 extra makes 5 and gets round joins and
    // caps.
    stroke.line_join(width > 4 ? agg::round_join : agg::miter_join);
    stroke.line_cap(width > 4 ? agg::round_cap : agg::butt_cap);
    r.ras.reset();
    r.ras.clip_box(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    r.ras.add_path(stroke);
    RenderPath(nullptr, m_penColor);
}

// Fills the polygon with the pen colour; the pen width plays no part. Corners lie on pixel edges,
// so a square from 0 to 10 covers pixels 0 to 9 completely.
void XDC::DrawPolygon(const XPOINT* points, int count) {
    if (points == nullptr || count < 3 || !IsBound()) {
        return;
    }
    Renderer& r = *m_renderer;
    r.path.remove_all();
    r.path.move_to(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        r.path.line_to(points[i].x, points[i].y);
    }
    r.path.close_polygon();
    r.ras.reset();
    r.ras.clip_box(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    r.ras.add_path(r.path);
    RenderPath(nullptr, m_penColor);
}

void XDC::FillRect(const XRECT& rect, uint32_t colour) {
    const XRECT r = Intersect(rect, m_clip);
    // Alpha 0 can leave here because blending with it would change no byte.
    if (!IsBound() || r.IsEmpty() || (colour >> 24) == 0) {
        return;
    }
    if ((colour >> 24) == 0xFF) {
        const uint8_t b = colour & 0xFF, g = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* p = Row(y) + r.left * 3;
            for (int x = r.left; x < r.right; ++x, p += 3) {
                p[0] = b, p[1] = g, p[2] = red;
            }
        }
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* p = Row(y) + r.left * 3;
        for (int x = r.left; x < r.right; ++x, p += 3) {
            PutPixel(p, colour);
        }
    }
}

void XDC::FillBlack() {
    if (!IsBound() || m_clip.IsEmpty()) {
        return;
    }
    for (int y = m_clip.top; y < m_clip.bottom; ++y) {
        // Black is three zero bytes, so one memset per row does; only the clip's span is cleared,
        // not the rest of the row.
        std::memset(Row(y) + m_clip.left * 3, 0, static_cast<size_t>(m_clip.Width()) * 3);
    }
}

void XDC::RoundRect(const XRECT& rect, int cornerW, int cornerH) {
    if (!IsBound() || rect.IsEmpty()) {
        return;
    }
    Renderer& r = *m_renderer;
    // A stroke lies half on each side of its outline, so the outline moves in by half the pen:
    // with pen 2 and left 10 it runs at 11 and covers 10 to 12, staying inside the rectangle.
    const double half = m_penWidth / 2;
    agg::rounded_rect shape(rect.left + half, rect.top + half, rect.right - half, rect.bottom - half,
                            std::min(cornerW, cornerH) / 2.0);
    shape.normalize_radius();
    agg::conv_stroke<agg::rounded_rect> stroke(shape);
    stroke.width(m_penWidth);
    r.ras.reset();
    r.ras.clip_box(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    r.ras.add_path(stroke);
    RenderPath(nullptr, m_penColor);
}

void XDC::FillRoundRect(const XRECT& rect, double radius, uint32_t colour) {
    if (!IsBound() || rect.IsEmpty()) {
        return;
    }
    Renderer& r = *m_renderer;
    agg::rounded_rect shape(rect.left, rect.top, rect.right, rect.bottom, std::max(radius, 0.0));
    // Scales down a radius the sides have no room for: 50 on a 40 by 20 rectangle becomes 10,
    // which rounds the short sides fully.
    shape.normalize_radius();
    r.ras.reset();
    r.ras.clip_box(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    r.ras.add_path(shape);
    RenderPath(nullptr, colour);
}

// Right and bottom are inclusive here, as DrawPolyline runs through the centres of those pixels.
// The dark edge starts one pixel in at both ends, which leaves the top right and bottom left
// corners light.
void XDC::Bevel(const XRECT& rect, uint32_t light, uint32_t dark) {
    const double width = m_penWidth;
    const uint32_t colour = m_penColor;
    const unsigned flags = m_flags;
    SetPen(1, light);
    const XPOINT lightEdge[3] = {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}};
    DrawPolyline(lightEdge, 3);
    SetPen(1, dark);
    const XPOINT darkEdge[3] = {
        {rect.right, rect.top + 1}, {rect.right, rect.bottom}, {rect.left + 1, rect.bottom}};
    DrawPolyline(darkEdge, 3);
    SetPen(width, colour);
    // SetPen clears the lowest flag bit, so the saved flags go back only after its last call.
    m_flags = flags;
}

void XDC::HLine(int x0, int x1, int y, uint32_t colour) {
    if (!IsBound() || y < m_clip.top || y >= m_clip.bottom) {
        return;
    }
    if (x0 > x1) {
        std::swap(x0, x1);
    }
    x0 = std::max(x0, m_clip.left);
    // Both ends are drawn, so the last column allowed is right - 1. A span wholly outside the clip
    // ends up with x0 above x1, and the loop does not run.
    x1 = std::min(x1, m_clip.right - 1);
    uint8_t* p = Row(y) + x0 * 3;
    for (int x = x0; x <= x1; ++x, p += 3) {
        PutPixel(p, colour);
    }
}

// Steps with an integer error term and draws both end points: (0, 0) to (4, 2) gives (0, 0), (1,
// 1), (2, 1), (3, 2), (4, 2). The clip is tested per pixel instead of shortening the line, so a
// clipped line keeps exactly the pixels it has unclipped.
void XDC::Line(int x0, int y0, int x1, int y1, uint32_t colour) {
    if (!IsBound()) {
        return;
    }
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x0 >= m_clip.left && x0 < m_clip.right && y0 >= m_clip.top && y0 < m_clip.bottom) {
            PutPixel(Row(y0) + x0 * 3, colour);
        }
        if (x0 == x1 && y0 == y1) {
            break;
        }
        // Taken once for both tests, because the first step changes err and the second must still
        // judge the old value.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy, x0 += sx;
        }
        if (e2 <= dx) {
            err += dx, y0 += sy;
        }
    }
}
