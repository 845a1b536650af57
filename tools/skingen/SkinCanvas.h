#pragma once
// A picture of the skin being drawn. Opaque pictures are drawn once into a 24-bit buffer.
// Pictures with transparency are drawn twice, over black and over white, through the same XDC
// calls; the two results give every pixel's alpha and straight colour exactly (a = 255 − (white −
// black), colour = black × 255 / a), so all of AGG's antialiasing carries over into the PNG.
#include "uikit/draw/XDC.h"
#include "uikit/draw/XDIB.h"

#include <functional>
#include <string>
#include <vector>

class SkinCanvas {
  public:
    SkinCanvas(int width, int height, bool transparent);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Runs paint once per underlying buffer (twice for transparent pictures).
    void Paint(const std::function<void(XDC&)>& paint);
    // Writes the picture as PNG (RGBA when transparent, else RGB). False on failure.
    bool Save(const std::string& path) const;
    // The composed RGBA bytes (top-down, 4 × width per row).
    std::vector<uint8_t> Rgba() const;

  private:
    int m_width;
    int m_height;
    bool m_transparent;
    XDIB m_black;
    XDIB m_white;
    XDC m_dc;
};
