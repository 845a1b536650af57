/*
 * Draws a picture into one or two 24-bit buffers and turns the result into a PNG. Paint replays
 * the callback through one shared XDC, and Save reads the buffers afterwards. A callback must
 * therefore make the same calls on both runs, or the difference between the buffers no longer
 * stands for alpha.
 */
#include "tools/skingen/SkinCanvas.h"

#include "images/PngWriter.h"

#include <algorithm>
#include <cstring>

SkinCanvas::SkinCanvas(int width, int height, bool transparent)
    : m_width(width), m_height(height), m_transparent(transparent) {
    // The black buffer gets no fill here, so Rgba counts on Create handing over zeroed pixels.
    m_black.Create(width, height);
    if (transparent) {
        m_white.Create(width, height);
        std::memset(m_white.Pixels(), 0xFF,
                    static_cast<size_t>(m_white.Stride()) * static_cast<size_t>(height));
    }
}

void SkinCanvas::Paint(const std::function<void(XDC&)>& paint) {
    m_black.Bind(m_dc);
    paint(m_dc);
    if (m_transparent) {
        m_white.Bind(m_dc);
        paint(m_dc);
    }
    m_dc.Release();
}

std::vector<uint8_t> SkinCanvas::Rgba() const {
    std::vector<uint8_t> out(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* b = m_black.Row(y);
        const uint8_t* w = m_transparent ? m_white.Row(y) : nullptr;
        uint8_t* o = &out[static_cast<size_t>(y) * static_cast<size_t>(m_width) * 4];
        for (int x = 0; x < m_width; ++x, b += 3, o += 4) {
            int a = 255;
            if (w != nullptr) {
                // Averaging three channels evens out rounding. Black 100 and white 227 give a
                // spread of 127 and alpha 128; the colour becomes (25500 + 64) / 128 = 199.
                const int spread = ((w[x * 3] - b[0]) + (w[x * 3 + 1] - b[1]) + (w[x * 3 + 2] - b[2])) / 3;
                a = 255 - std::min(255, std::max(0, spread));
            }
            for (int k = 0; k < 3; ++k) {
                const int c = a == 0 ? 0 : std::min(255, (b[2 - k] * 255 + a / 2) / a);
                o[k] = static_cast<uint8_t>(c); // R, G, B from the buffer's B, G, R
            }
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

bool SkinCanvas::Save(const std::string& path) const {
    if (!m_transparent) {
        return WritePngFile(path, m_black.Pixels(), m_width, m_height, m_black.Stride(), PngPixels::kBgr);
    }
    const std::vector<uint8_t> rgba = Rgba();
    return WritePngFile(path, rgba.data(), m_width, m_height, m_width * 4, PngPixels::kRgba);
}
