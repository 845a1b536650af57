// XBMP drawing: decoded images are copied pixel by pixel straight into the context's rows,
// clipped to its clip box and to the image, by the image's pixel layout and the draw mode.
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"

#include <algorithm>
#include <cstring>

namespace {

// Alpha of pixels without an alpha channel: copied as they are.
constexpr int kOpaque = -1;

struct Pixel {
    int b = 0, g = 0, r = 0, a = kOpaque;
    bool key = false; // matches the key colour (left out in the key modes)
};

// Writes one source pixel onto the destination (B, G, R) by mode: half-transparent and grey
// first, then for pixels with alpha the rule d + ((a × (s − d)) >> 8), which for a = 255 gives
// d + ((255 × (s − d)) >> 8), not exactly s.
inline void Put(uint8_t* d, int b, int g, int r, int a, int mode) {
    if (mode == XBMP_GREY) {
        b = g = r = (g + r) / 2; // the mean of the second and third bytes
    }
    if (mode == XBMP_HALF) {
        b = (b >> 1) + (d[0] >> 1);
        g = (g >> 1) + (d[1] >> 1);
        r = (r >> 1) + (d[2] >> 1);
    }
    if (a == kOpaque) {
        d[0] = static_cast<uint8_t>(b);
        d[1] = static_cast<uint8_t>(g);
        d[2] = static_cast<uint8_t>(r);
    } else {
        d[0] = static_cast<uint8_t>(d[0] + ((a * (b - d[0])) >> 8));
        d[1] = static_cast<uint8_t>(d[1] + ((a * (g - d[1])) >> 8));
        d[2] = static_cast<uint8_t>(d[2] + ((a * (r - d[2])) >> 8));
    }
}

// Put's alpha rule for a row of RGBA pixels in the plain modes: every button and icon goes
// through here, so the row runs without Put's per-pixel mode tests (alpha 0 leaves the pixel as
// it is, which is what skipping it does).
void BlendRgbaRow(const uint8_t* s, uint8_t* d, int w) {
    for (int i = 0; i < w; ++i, s += 4, d += 3) {
        const int a = s[3];
        d[0] = static_cast<uint8_t>(d[0] + ((a * (s[2] - d[0])) >> 8));
        d[1] = static_cast<uint8_t>(d[1] + ((a * (s[1] - d[1])) >> 8));
        d[2] = static_cast<uint8_t>(d[2] + ((a * (s[0] - d[2])) >> 8));
    }
}

// One pixel of any layout at picture coordinates (x, y), both inside the image.
Pixel Fetch(const XIMG& img, int x, int y, uint32_t key) {
    Pixel p;
    switch (img.format) {
    case XIMG_RGB: {
        const uint8_t* s = img.Row(y) + x * 3;
        p.r = s[0], p.g = s[1], p.b = s[2];
        break;
    }
    case XIMG_RGBA: {
        const uint8_t* s = img.Row(y) + x * 4;
        p.r = s[0], p.g = s[1], p.b = s[2], p.a = s[3];
        break;
    }
    case XIMG_BGR: {
        const uint8_t* s = img.Row(img.height - 1 - y) + x * (img.bpp / 8);
        p.b = s[0], p.g = s[1], p.r = s[2];
        p.key = s[0] == (key & 0xFF) && s[1] == ((key >> 8) & 0xFF) && s[2] == ((key >> 16) & 0xFF);
        break;
    }
    case XIMG_555: {
        const uint8_t* s = img.Row(img.height - 1 - y) + x * 2;
        const int w = s[0] | (s[1] << 8);
        const int r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
        p.r = (r << 3) | (r >> 2), p.g = (g << 3) | (g >> 2), p.b = (b << 3) | (b >> 2);
        p.key = (w & 0x7FFF) == XColorTo555(key);
        break;
    }
    case XIMG_PAL: {
        const uint8_t* s = img.Row(img.height - 1 - y);
        int index = 0;
        if (img.bpp == 8) {
            index = s[x];
        } else if (img.bpp == 4) {
            index = (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
        } else {
            index = (s[x >> 3] >> (7 - (x & 7))) & 1;
        }
        const uint8_t* table = img.Palette();
        if (table != nullptr && index < img.PaletteCount()) {
            p.b = table[index * 4], p.g = table[index * 4 + 1], p.r = table[index * 4 + 2];
        } else {
            p.b = p.g = p.r = 0; // an index beyond the colour table draws black
        }
        p.key = p.r == static_cast<int>((key >> 16) & 0xFF) && p.g == static_cast<int>((key >> 8) & 0xFF) &&
                p.b == static_cast<int>(key & 0xFF);
        break;
    }
    default:
        p.a = 0;
        break;
    }
    return p;
}

// True for the layouts whose key colour is honoured (RGB and RGBA have none).
bool Keyed(const XIMG& img) {
    return img.format == XIMG_BGR || img.format == XIMG_555 || img.format == XIMG_PAL;
}

} // namespace

void XBMP::MakeBgrCopy() {
    const size_t rowBytes = static_cast<size_t>(m_image.width) * 3;
    m_bgr.resize(rowBytes * static_cast<size_t>(m_image.height));
    for (int y = 0; y < m_image.height; ++y) {
        const uint8_t* s = m_image.Row(y);
        uint8_t* d = m_bgr.data() + rowBytes * static_cast<size_t>(y);
        for (int x = 0; x < m_image.width; ++x, s += 3, d += 3) {
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    }
}

int XBMP::Draw(XDC& dc, int x, int y, int col, int row, int mode, int w, int h, int srcX, int srcY) {
    if (!Load()) {
        return 1;
    }
    if (m_cellW == m_image.width) {
        col = 0;
    }
    if (m_cellH == m_image.height) {
        row = 0;
    }
    if (w <= 0) {
        w = m_cellW;
    }
    if (h <= 0) {
        h = m_cellH;
    }
    return BlitRect(dc, x, y, w, h, m_cellW * col + srcX, m_cellH * row + srcY, mode);
}

int XBMP::DrawPart(XDC& dc, int x, int y, int w, int h, int mode, int srcX, int srcY) {
    if (!Load()) {
        return 1;
    }
    return BlitRect(dc, x, y, w, h, srcX, srcY, mode);
}

int XBMP::BlitRect(XDC& dc, int x, int y, int w, int h, int sx, int sy, int mode) {
    const XRECT& clip = dc.Clip();
    if (!dc.IsBound() || x >= clip.right || y >= clip.bottom) {
        return 0;
    }
    // Clip the destination; a start left of or above the clip shifts the source with it.
    if (x < clip.left) {
        sx += clip.left - x, w -= clip.left - x, x = clip.left;
    }
    if (y < clip.top) {
        sy += clip.top - y, h -= clip.top - y, y = clip.top;
    }
    // Clip the source to the image (a negative source start shifts the destination).
    if (sx < 0) {
        x -= sx, w += sx, sx = 0;
    }
    if (sy < 0) {
        y -= sy, h += sy, sy = 0;
    }
    w = std::min({w, clip.right - x, m_image.width - sx});
    h = std::min({h, clip.bottom - y, m_image.height - sy});
    if (w <= 0 || h <= 0) {
        return 0;
    }
    const bool keyed = mode != XBMP_COPY && Keyed(m_image);
    if (m_image.format == XIMG_RGB && mode == XBMP_COPY) {
        if (m_bgr.empty()) {
            MakeBgrCopy();
        }
        for (int j = 0; j < h; ++j) {
            std::memcpy(dc.Row(y + j) + x * 3, BgrRow(sy + j) + sx * 3, static_cast<size_t>(w) * 3);
        }
        return 1;
    }
    if (m_image.format == XIMG_RGBA) {
        const bool plain = mode != XBMP_HALF && mode != XBMP_GREY;
        for (int j = 0; j < h; ++j) {
            const uint8_t* s = m_image.Row(sy + j) + sx * 4;
            uint8_t* d = dc.Row(y + j) + x * 3;
            if (plain) {
                BlendRgbaRow(s, d, w);
                continue;
            }
            for (int i = 0; i < w; ++i, s += 4, d += 3) {
                if (s[3] != 0) {
                    Put(d, s[2], s[1], s[0], s[3], mode);
                }
            }
        }
        return 1;
    }
    for (int j = 0; j < h; ++j) {
        uint8_t* d = dc.Row(y + j) + x * 3;
        for (int i = 0; i < w; ++i, d += 3) {
            const Pixel p = Fetch(m_image, sx + i, sy + j, m_key);
            if (p.a != 0 && !(keyed && p.key)) {
                Put(d, p.b, p.g, p.r, p.a, mode);
            }
        }
    }
    return 1;
}

int XBMP::DrawStretched(XDC& dc, const XRECT& dst, const XRECT& src, int mode) {
    if (!Load()) {
        return 1;
    }
    const XRECT s{std::max(src.left, 0), std::max(src.top, 0), std::min(src.right, m_image.width),
                  std::min(src.bottom, m_image.height)};
    const XRECT& clip = dc.Clip();
    if (!dc.IsBound() || s.IsEmpty() || dst.IsEmpty()) {
        return 0;
    }
    const int x0 = std::max(dst.left, clip.left), x1 = std::min(dst.right, clip.right);
    const int y0 = std::max(dst.top, clip.top), y1 = std::min(dst.bottom, clip.bottom);
    if (x0 >= x1 || y0 >= y1) {
        return 0;
    }
    const bool keyed = mode != XBMP_COPY && Keyed(m_image);
    const int64_t dw = dst.Width(), dh = dst.Height();
    for (int y = y0; y < y1; ++y) {
        const int sy = s.top + static_cast<int>((y - dst.top) * int64_t{s.Height()} / dh);
        uint8_t* d = dc.Row(y) + x0 * 3;
        for (int x = x0; x < x1; ++x, d += 3) {
            const int sx = s.left + static_cast<int>((x - dst.left) * int64_t{s.Width()} / dw);
            const Pixel p = Fetch(m_image, sx, sy, m_key);
            if (p.a != 0 && !(keyed && p.key)) {
                Put(d, p.b, p.g, p.r, p.a, mode);
            }
        }
    }
    return 1;
}

int XBMP::DrawFrame(XDC& dc, const XRECT& rect, int mode) {
    if (!Load()) {
        return 0;
    }
    const int cw = m_cellW, ch = m_cellH;
    if (cw == m_image.width && ch == m_image.height) {
        return Draw(dc, rect.left, rect.top, 0, 0, mode);
    }
    const int cols = cw == m_image.width ? 1 : 3;
    const int rows = ch == m_image.height ? 1 : 3;
    // Corners at cell size, middles stretched to fill the rectangle.
    const int xs[3] = {rect.left, rect.left + cw, rect.right - cw};
    const int ws[3] = {cw, rect.Width() - 2 * cw, cw};
    const int ys[3] = {rect.top, rect.top + ch, rect.bottom - ch};
    const int hs[3] = {ch, rect.Height() - 2 * ch, ch};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int w = cols == 1 ? cw : ws[c];
            const int h = rows == 1 ? ch : hs[r];
            if (w <= 0 || h <= 0) {
                continue;
            }
            const XRECT src{c * cw, r * ch, c * cw + cw, r * ch + ch};
            if (w == cw && h == ch) {
                BlitRect(dc, xs[c], ys[r], cw, ch, src.left, src.top, mode);
            } else {
                DrawStretched(dc, {xs[c], ys[r], xs[c] + w, ys[r] + h}, src, mode);
            }
        }
    }
    return 1;
}
