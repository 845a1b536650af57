/*
 * Allocates a picture's pixels together with a table of pointers to its rows, and hands both to a
 * drawing context. The row pointers refer into the pixel vector, so Create rebuilds them with it,
 * and a context bound earlier must be bound again after Create or Destroy.
 */
#include "uikit/draw/XDIB.h"

#include "uikit/draw/XDC.h"

namespace {
// Far above any window the program opens; keeps the byte count well inside size_t and int.
constexpr int kMaxSide = 16384;
} // namespace

bool XDIB::Create(int width, int height) {
    // Checked before anything changes, so a refused size leaves the existing picture intact.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    // Five pixels take 15 bytes and are padded to 16.
    const int stride = StrideFor(width);
    m_pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    m_rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        m_rows[static_cast<size_t>(y)] =
            m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    }
    m_width = width;
    m_height = height;
    m_stride = stride;
    return true;
}

void XDIB::Destroy() {
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_width = m_height = m_stride = 0;
}

void XDIB::Bind(XDC& dc) {
    if (m_width > 0) {
        dc.BindPixels(m_pixels.data(), m_rows.data(), m_width, m_height, m_stride);
    } else {
        dc.Release();
    }
}
