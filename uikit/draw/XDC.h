#pragma once
// XDC: the drawing context. Everything the toolkit shows is drawn through one of these into a
// 24-bit B, G, R buffer with a top-down row table: antialiased pens, polygons and gradients with
// Anti-Grain Geometry, Bresenham lines and image blits straight into the rows, and text from the
// toolkit's TrueType font through AGG's FreeType engine and its glyph cache.
//
// Colours are 0xAARRGGBB; alpha below 0xFF blends. Every write is clipped to the bound buffer and
// to the clip box (SetClip); nothing is ever written outside the buffer. UI thread only.
#include "uikit/draw/XTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct XdcRenderer;

// DrawText flags.
enum : unsigned {
    XDT_HCENTER = 0x1,   // centre horizontally (the offset is halved by an arithmetic shift)
    XDT_RIGHT = 0x2,     // right-align: x = right − text width − margin
    XDT_VCENTER = 0x4,   // centre the baseline vertically
    XDT_BOTTOM = 0x8,    // baseline at bottom − margin
    XDT_WRAP = 0x10,     // wrap at the right edge; line feed starts a new line
    XDT_MEASURE = 0x400, // lay out only, draw nothing
    XDT_SHADOW = 0x800,  // shadow in the shadow colour at (+2,0), (+2,+2), (+1,+1) first
};

// Preset font heights: SetFontHeight(0..4) picks one of these; 5 and above are pixel heights.
constexpr int kPresetFontCount = 5;
// Stores height + 3 in preset slot index (0..4); other indexes are ignored.
void SetPresetFontHeight(int index, int height);
int GetPresetFontHeight(int index);

// The toolkit's font. UI_LoadDefaultFont tries, in order, "\\USER\\FONT\\font.dat" under the
// program folder, "iconc.uib" and then "iconb.uib" in the image folder; without any of them no
// font is loaded and text draws nothing. UI_LoadFont loads a given TrueType file (program path).
// Both return 1 on success, 0 on failure (the previous font, if any, stays).
int UI_LoadDefaultFont();
int UI_LoadFont(std::string_view path);
int UI_FontLoaded();
void UI_UnloadFont();

class XDC {
  public:
    XDC();
    virtual ~XDC();
    XDC(const XDC&) = delete;
    XDC& operator=(const XDC&) = delete;

    // Virtual operations, in the toolkit's slot order.
    virtual void SetPen(double width, uint32_t colour);
    virtual void SetPen(int width, uint32_t colour);
    // Open polyline through integer points (a thin-line path below width 2, stroked otherwise).
    virtual void DrawPolyline(const XPOINT* points, int count);
    // Polyline through points moved by (dx, dy); inner miter limit 0.6, round joins above width 4;
    // extraWidth (when > 0) is added to the pen width.
    virtual void DrawPolylineF(const XPOINTF* points, int count, double dx = 0, double dy = 0,
                               double extraWidth = 0);
    // Filled path through integer points, approximation scale 1.3, in the pen colour.
    virtual void DrawPolygon(const XPOINT* points, int count);

    // Binding. BindPixels gives direct pixel access to a 24-bit buffer of width × height pixels
    // whose row y starts at rows[y] (rows may be null: row y is then pixels + y × stride). It
    // resets the clip box, the pen (width 1, black), the colours and the font height (preset 2).
    void BindPixels(uint8_t* pixels, uint8_t* const* rows, int width, int height, int stride);
    void Release(); // unbinds; drawing then does nothing
    bool IsBound() const { return m_pixels != nullptr; }

    const XRECT& Bounds() const { return m_bounds; }
    int Width() const { return m_bounds.right; }
    int Height() const { return m_bounds.bottom; }
    int Stride() const { return m_stride; }
    uint8_t* Row(int y) const { return m_rows ? m_rows[y] : m_pixels + static_cast<ptrdiff_t>(y) * m_stride; }
    unsigned Flags() const { return m_flags; }

    // Clip box (right and bottom exclusive), intersected with the bounds. ResetClip: the bounds.
    void SetClip(const XRECT& rect);
    void ResetClip();
    const XRECT& Clip() const { return m_clip; }

    // Pen and colours.
    double PenWidth() const { return m_penWidth; }
    uint32_t PenColor() const { return m_penColor; }
    uint32_t SetTextColor(uint32_t colour);   // → previous colour
    uint32_t SetShadowColor(uint32_t colour); // → previous colour
    uint32_t TextColor() const { return m_textColor; }
    void SetBkMode(int mode) { m_bkMode = mode; } // kept for callers; text is always transparent

    // Font: index 0–4 picks a preset height, 5 or more is the height in pixels.
    void SetFontHeight(int index);
    void SetFontWidthScale(double scale);
    double FontHeight() const { return m_fontHeight; }
    double FontWidthScale() const { return m_fontWidthScale; }

    // Fills. Right and bottom are exclusive here.
    void FillRect(const XRECT& rect, uint32_t colour);
    void FillBlack(); // the whole target
    // Antialiased rounded rectangles: outline with the pen / filled with a colour.
    void RoundRect(const XRECT& rect, int cornerW, int cornerH);
    void FillRoundRect(const XRECT& rect, double radius, uint32_t colour);
    // Two three-point polylines: left and top edges in light, right and bottom edges in dark
    // (right and bottom inclusive).
    void Bevel(const XRECT& rect, uint32_t light, uint32_t dark);
    // Bresenham lines written straight into the pixels (inclusive ends), clipped.
    void HLine(int x0, int x1, int y, uint32_t colour);
    void Line(int x0, int y0, int x1, int y1, uint32_t colour);
    // Gradient from point `from` to point `to` (same y: horizontal; same x: vertical; else
    // diagonal) over the area `extent` (rounded by radius when > 0). The 256-step colour ramp
    // goes from startColour to endColour; an alpha profile that is 0 below rampStart, 255 from
    // rampEnd on and linear between scales the ramp's alpha (rampStart = rampEnd = 0: opaque).
    void GradientFill(XPOINT from, XPOINT to, const XRECT& extent, uint32_t startColour, uint32_t endColour,
                      int rampStart = 0, int rampEnd = 0, double radius = 0);

    // Text. The text is narrow (the program's ANSI code page) and cut at 256 characters; a
    // length of −1 means up to the terminator / the end of the view. DrawText returns the
    // vertical distance covered (font height per line).
    int DrawText(std::string_view text, int length, const XRECT& rect, unsigned flags, int margin = 0);
    int DrawText(const char* text, int length, const XRECT& rect, unsigned flags, int margin = 0);
    // Eight copies in the outline colour one (thick: two) pixels around, then the text.
    int DrawTextOutlined(std::string_view text, int length, const XRECT& rect, uint32_t outlineColour,
                         unsigned flags, bool thick = false);
    // At the position and one pixel to the left (wide: and one to the right).
    int DrawTextBold(std::string_view text, int length, const XRECT& rect, unsigned flags, bool wide = false);
    // Six copies in the halo colour; the caller then draws the text itself.
    void DrawTextHalo(std::string_view text, const XRECT& rect, uint32_t haloColour, unsigned flags);
    // Width (sum of advances) and height (font height) of one line of text.
    XSIZE MeasureText(std::string_view text, int length = -1);
    // Multi-line text from byte offset `start` of text: wraps at the right edge, line advance
    // font height + 2 (+ 4 when the target is wider than 480 pixels). *stopAt receives the byte
    // offset where it stopped when the text did not fit, or −1 when all of it was laid out.
    // Returns the vertical distance covered.
    int DrawTextWrapped(std::string_view text, const XRECT& rect, unsigned flags, int start = 0,
                        int* stopAt = nullptr);

    // UTF-16 forms of the above (used by the narrow ones after conversion).
    int DrawText16(const char16_t* text, int count, const XRECT& rect, unsigned flags, int margin,
                   const int* byteOffsets = nullptr, int* stopIndex = nullptr, int lineAdvance = 0);
    int MeasureText16(const char16_t* text, int count);

  private:
    using Renderer = XdcRenderer; // XDCRenderer.h, seen only by this library's drawing code

    void ApplyFont();
    void RenderPath(void* path, uint32_t colour, bool nonZero = true);
    void DrawTextShadow(const char16_t* text, int count, const XRECT& rect, unsigned flags, int margin,
                        const int* byteOffsets);

    uint8_t* m_pixels = nullptr;
    uint8_t* const* m_rows = nullptr;
    int m_stride = 0;
    XRECT m_bounds;
    XRECT m_clip;
    unsigned m_flags = 0;
    uint32_t m_shadowColor = 0xFF000000;
    double m_fontWidthScale = 1.0;
    double m_fontHeight = 0;
    uint32_t m_textColor = 0xFF000000;
    double m_penWidth = 1.0;
    uint32_t m_penColor = 0xFF000000;
    int m_bkMode = 1;
    int m_gradient[4] = {0, 0, 0, 0};
    std::unique_ptr<Renderer> m_renderer;
};
