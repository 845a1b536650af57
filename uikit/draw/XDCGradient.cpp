// XDC::GradientFill: a 256-entry colour ramp shaped by an alpha profile, painted with AGG's span
// gradient along the line from one point to another.
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDCRenderer.h"

#include <agg_array.h>
#include <agg_rounded_rect.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <cmath>

namespace {

using ColourRamp = agg::pod_auto_array<agg::rgba8, 256>;

// Truncating integer interpolation that still hits both ends: i = 0 gives a and i = 255 gives b.
// From 255 to 0 at i = 128, -32640 / 255 is -128, so the result is 127.
int Lerp(int a, int b, int i) {
    return a + ((b - a) * i) / 255;
}

void BuildRamp(ColourRamp& ramp, uint32_t start, uint32_t end, int rampStart, int rampEnd) {
    for (int i = 0; i < 256; ++i) {
        int profile = 255;
        if (i < rampStart) {
            profile = 0;
        } else if (i < rampEnd) {
            // Reaching this branch implies rampStart < rampEnd, so the divisor cannot be zero.
            // With a ramp from 64 to 192, entry 128 gets 64 * 255 / 128 = 127.
            profile = (i - rampStart) * 255 / (rampEnd - rampStart);
        }
        const int a = Lerp(static_cast<int>(start >> 24), static_cast<int>(end >> 24), i);
        const int r = Lerp((start >> 16) & 0xFF, (end >> 16) & 0xFF, i);
        const int g = Lerp((start >> 8) & 0xFF, (end >> 8) & 0xFF, i);
        const int b = Lerp(start & 0xFF, end & 0xFF, i);
        ramp[static_cast<unsigned>(i)] = agg::rgba8(r, g, b, a * profile / 255);
    }
}

} // namespace

void XDC::GradientFill(XPOINT from, XPOINT to, const XRECT& extent, uint32_t startColour, uint32_t endColour,
                       int rampStart, int rampEnd, double radius) {
    if (!IsBound() || extent.IsEmpty() || m_clip.IsEmpty()) {
        return;
    }
    m_gradient[0] = rampStart;
    m_gradient[1] = rampEnd;
    m_gradient[2] = to.x - from.x;
    m_gradient[3] = to.y - from.y;
    Renderer& r = *m_renderer;
    ColourRamp ramp;
    BuildRamp(ramp, startColour, endColour, rampStart, rampEnd);

    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // Kept at 1 or more so that two equal points still give the gradient a usable range.
    const double length = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    // Gradient space: x runs from `from` (0) to `to` (length). The interpolator maps screen
    // points into it, so it takes the inverse of gradient → screen.
    agg::trans_affine mtx = agg::trans_affine_rotation(std::atan2(dy, dx));
    // Rotation comes first, then the move to `from`; swapped, the offset itself would be rotated.
    // From (10, 20) to (110, 20), screen x = 60 maps back to 50 of 100, the middle of the ramp.
    mtx *= agg::trans_affine_translation(from.x, from.y);
    mtx.invert();
    using Interpolator = agg::span_interpolator_linear<>;
    using Gradient = agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_x, ColourRamp>;
    Interpolator interpolator(mtx);
    agg::gradient_x function;
    // Distances below 0 or past length take the first or last ramp entry, so the extent may reach
    // beyond both points.
    Gradient span(interpolator, function, ramp, 0, length);

    agg::rounded_rect shape(extent.left, extent.top, extent.right, extent.bottom, std::max(radius, 0.0));
    // Scales down a radius too large for the extent, so the corner arcs cannot overlap.
    shape.normalize_radius();
    r.ras.reset();
    r.ras.clip_box(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    r.ras.add_path(shape);
    agg::render_scanlines_aa(r.ras, r.sl, r.base, r.spans, span);
    r.ras.reset();
}
