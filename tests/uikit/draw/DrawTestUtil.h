#pragma once
// Small fixtures for the drawing tests: images of every pixel layout built by hand, and a
// canvas with guard bytes around the part an XDC may draw into.
#include "images/PixelBlock.h"
#include "images/XIMG.h"
#include "uikit/draw/XDC.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

inline void PrintTo(const XRECT& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An image of the given layout (XIMG_RGB, XIMG_RGBA, XIMG_BGR 24-bit) whose pixel (x, y) in
// picture coordinates is pixel(x, y). BGR rows are stored bottom-up, as the BMP decoder leaves them.
inline XIMG MakeImage(int format, int width, int height, const std::function<Rgba(int, int)>& pixel) {
    XIMG img;
    img.width = width;
    img.height = height;
    img.format = format;
    img.bpp = format == XIMG_RGBA ? 32 : 24;
    const int stride = XIMG::StrideFor(width, img.bpp);
    img.pixels = AllocateRowBlock(height, static_cast<size_t>(stride));
    for (int y = 0; y < height; ++y) {
        const int stored = format == XIMG_BGR ? height - 1 - y : y;
        uint8_t* row = img.Row(stored);
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            if (format == XIMG_RGB) {
                row[x * 3] = p.r, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.b;
            } else if (format == XIMG_RGBA) {
                row[x * 4] = p.r, row[x * 4 + 1] = p.g, row[x * 4 + 2] = p.b, row[x * 4 + 3] = p.a;
            } else {
                row[x * 3] = p.b, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.r;
            }
        }
    }
    return img;
}

// A width × height target inside a larger buffer with a guard border that must stay untouched.
class GuardedCanvas {
  public:
    static constexpr int kGuard = 8;
    static constexpr uint8_t kGuardByte = 0xA5;

    GuardedCanvas(int width, int height, uint8_t fill = 0)
        : m_width(width), m_height(height), m_stride((width + 2 * kGuard) * 3),
          m_bytes(static_cast<size_t>(m_stride) * (height + 2 * kGuard), kGuardByte) {
        for (int y = 0; y < height; ++y) {
            m_rows.push_back(&m_bytes[static_cast<size_t>(y + kGuard) * m_stride + kGuard * 3]);
            std::fill(m_rows.back(), m_rows.back() + width * 3, fill);
        }
        dc.BindPixels(m_rows[0], m_rows.data(), width, height, m_stride);
    }

    // B, G, R of pixel (x, y) as 0xRRGGBB.
    uint32_t At(int x, int y) const {
        const uint8_t* p = m_rows[static_cast<size_t>(y)] + x * 3;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    void Set(int x, int y, uint32_t rgb) {
        uint8_t* p = m_rows[static_cast<size_t>(y)] + x * 3;
        p[0] = rgb & 0xFF, p[1] = (rgb >> 8) & 0xFF, p[2] = (rgb >> 16) & 0xFF;
    }
    bool GuardIntact() const {
        for (int y = -kGuard; y < m_height + kGuard; ++y) {
            const uint8_t* row = &m_bytes[static_cast<size_t>(y + kGuard) * m_stride];
            for (int x = -kGuard; x < m_width + kGuard; ++x) {
                if (x >= 0 && x < m_width && y >= 0 && y < m_height) {
                    continue;
                }
                for (int k = 0; k < 3; ++k) {
                    if (row[(x + kGuard) * 3 + k] != kGuardByte) {
                        return false;
                    }
                }
            }
        }
        return true;
    }
    // The bounding box of pixels that differ from `background` (empty rect when none).
    XRECT Ink(uint32_t background = 0) const {
        XRECT r{m_width, m_height, -1, -1};
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                if (At(x, y) != background) {
                    r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
                }
            }
        }
        return r.right < 0 ? XRECT{} : r;
    }
    void Clear(uint32_t rgb = 0) {
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                Set(x, y, rgb);
            }
        }
    }

    XDC dc;

  private:
    int m_width, m_height, m_stride;
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t*> m_rows;
};
