#pragma once
// An owned 24-bit picture: B, G, R per pixel, rows top-down in memory and padded to 4 bytes, with
// a row table (row y at Rows()[y]). The screen buffer, popup windows and the skin generator draw
// into one of these through an XDC.
#include <cstddef>
#include <cstdint>
#include <vector>

class XDC;

class XDIB {
  public:
    XDIB() = default;
    XDIB(const XDIB&) = delete;
    XDIB& operator=(const XDIB&) = delete;
    XDIB(XDIB&&) = default;
    XDIB& operator=(XDIB&&) = default;

    // Allocates width × height pixels (black). False for sizes of 0 or less, or too large.
    bool Create(int width, int height);
    void Destroy();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    uint8_t* Pixels() { return m_pixels.data(); }
    const uint8_t* Pixels() const { return m_pixels.data(); }
    uint8_t* const* Rows() const { return m_rows.data(); }
    uint8_t* Row(int y) const { return m_rows[static_cast<size_t>(y)]; }

    // Binds dc to these pixels (direct pixel access, top-down rows).
    void Bind(XDC& dc);

    static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

  private:
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<uint8_t> m_pixels;
    std::vector<uint8_t*> m_rows;
};
