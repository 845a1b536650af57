#pragma once
// The Anti-Grain Geometry objects behind one XDC: a rendering buffer over the bound rows, the
// BGR24 pixel format, a base renderer with the clip box, and a rasterizer with its scanlines.
// They are made once per XDC and reused, so drawing allocates nothing once warmed up.
// Internal to the drawing library.
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>

#include <cstdint>

struct XdcRenderer {
    using PixFmt = agg::pixfmt_bgr24;
    using Base = agg::renderer_base<PixFmt>;
    using Solid = agg::renderer_scanline_aa_solid<Base>;

    agg::rendering_buffer rbuf;
    PixFmt pixf{rbuf};
    Base base{pixf};
    Solid solid{base};
    agg::rasterizer_scanline_aa<> ras;
    agg::scanline_u8 sl;
    agg::scanline_p8 slp;
    agg::path_storage path;
    agg::span_allocator<agg::rgba8> spans;
};

inline agg::rgba8 ToAgg(uint32_t argb) {
    return agg::rgba8((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}
