// UIBTN's drawing: background, images, label and children, in that order.
#include <algorithm>
#include <vector>

#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UIBTN.h"

namespace {

// Alignment bit that, together with XDT_BOTTOM, puts the margin under the text.
constexpr int kAlignBottomMargin = 0x20;
// DrawLabel applies this mask only after it has worked out the margins, so the margin rules see
// the full align value and the text calls receive just these bits.
constexpr unsigned kTextFlagsMask =
    XDT_HCENTER | XDT_RIGHT | XDT_VCENTER | XDT_BOTTOM | XDT_WRAP | XDT_MEASURE | XDT_SHADOW;
constexpr uint32_t kTextBoxColour = 0xFF808080;

XRECT Offset(const XRECT& r, int dx, int dy) {
    return XRECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

} // namespace

// Paints back to front: shadow, background, second image, image cell, label, children. The dirty
// bit is cleared before the visibility test, so a direct call on a hidden button clears it as
// well.
void UIBTN::Draw(XDC& dc) {
    m_flags &= ~UI_DIRTY;
    if (!IsVisible()) {
        return;
    }
    // The callback replaces the whole look, shadow, label and attached children included; only the
    // visibility test still applies to it.
    if (m_drawCallback) {
        m_drawCallback(*this, dc);
        return;
    }
    // The state is read once, so that all layers of one pass show the same state.
    int state = StateIndex();
    // The shadow goes first because the background must cover it. With offset 3, a button at
    // 10,10–50,30 casts it on 13,13–53,33, which reaches outside m_rect.
    if (m_shadowOffset > 0) {
        dc.FillRect(Offset(m_rect, m_shadowOffset, m_shadowOffset), kShadowColour);
    }
    DrawStateBackground(dc, m_rect, state);
    DrawSecondImage(dc, m_rect, state);
    DrawImageCell(dc, state);
    if (!m_label.empty()) {
        if (m_fontHeight > 0) {
            dc.SetFontHeight(m_fontHeight);
        }
        // Style 1 is always black and centred in the unshifted rectangle: alignment, margin, text
        // offset and the state's colours are not used.
        if (m_style == 1) {
            dc.SetTextColor(0xFF000000);
            dc.DrawText(m_label, -1, m_rect, XDT_HCENTER | XDT_VCENTER, 0);
        } else {
            DrawLabel(dc, Offset(m_rect, m_textOffX, m_textOffY), state);
        }
    }
    DrawChildren(dc);
}

// A gradient wins over the state's colour. Both gradient points share the same x, so the ramp runs
// from top to bottom. Without a gradient, a colour such as 0x00FFFFFF has alpha 0 and paints
// nothing.
void UIBTN::DrawBackground(XDC& dc, const XRECT& rect, int /*state*/, uint32_t colour) {
    if (m_gradientOn) {
        dc.GradientFill(XPOINT{rect.left, rect.top}, XPOINT{rect.left, rect.bottom}, rect, m_gradFrom,
                        m_gradTo, m_rampStart, m_rampEnd);
    } else if ((colour & 0xFF000000u) != 0) {
        dc.FillRect(rect, colour);
    }
}

void UIBTN::DrawStateBackground(XDC& dc, const XRECT& rect, int state) {
    DrawBackground(dc, rect, state, Look(state).backColour);
}

void UIBTN::DrawSecondImage(XDC& dc, const XRECT& rect, int state) {
    // Loading comes before any use of the cell or image sizes below, and a failed load leaves the
    // layer out.
    if (m_image2 == nullptr || m_image2->Load() == 0) {
        return;
    }
    const StateLook& look = Look(state);
    int x = rect.left + look.image2X;
    int y = rect.top + look.image2Y;
    if (m_image2->TileFlag()) {
        // A bar: cell 0 at the left, cell 1 repeated, cell 2 at the right end.
        int cw = std::max(1, m_image2->CellWidth());
        // The right end cell has a fixed place and the middle fills what is left. For a button
        // from 0 to 100 with 16-pixel cells, right is 84.
        int right = rect.right - cw;
        m_image2->Draw(dc, rect.left, y, 0, 0, look.image2Mode);
        // In that example the middle starts at 16, 32, 48, 64 and 80, and the last piece is cut to
        // 4 pixels. cw is at least 1, without which this loop might not advance.
        for (int cx = rect.left + cw; cx < right; cx += cw) {
            m_image2->Draw(dc, cx, y, 1, 0, look.image2Mode, std::min(cw, right - cx), 0);
        }
        m_image2->Draw(dc, right, y, 2, 0, look.image2Mode);
    } else if (look.image2Cell < 0) {
        // The whole image is used from its top-left corner: a 64×20 image on a 40×30 button is
        // drawn as 40×20.
        int w = std::min(m_image2->Width(), rect.Width());
        int h = std::min(m_image2->Height(), rect.Height());
        m_image2->DrawPart(dc, x, y, w, h, look.image2Mode, 0, 0);
    } else {
        m_image2->Draw(dc, x, y, look.image2Cell, 0, look.image2Mode);
    }
}

void UIBTN::DrawImageCell(XDC& dc, int state) {
    int cell = Look(state).cell;
    // The cell is tested before Load, so a state without an image does not cause one to be loaded.
    if (m_image == nullptr || cell < 0 || m_image->Load() == 0) {
        return;
    }
    // A sheet with fewer faces than states reuses its faces from the left.
    int columns = m_image->CellWidth() > 0 ? m_image->Width() / m_image->CellWidth() : 1;
    // With four columns, cell 5 becomes cell 1. An image narrower than one cell gives zero
    // columns, and the test then prevents a division by zero.
    if (columns > 0 && cell >= columns) {
        cell %= columns;
    }
    m_image->Draw(dc, m_rect.left + m_imageOffX, m_rect.top + m_imageOffY, cell, 0, m_imageMode);
}

// Works out the text rectangle first, then draws the optional box, then picks exactly one way to
// draw the text: wrapped, fitted, split at "++", outlined or plain, in that order of priority.
void UIBTN::DrawLabel(XDC& dc, const XRECT& rect, int state) {
    const StateLook& look = Look(state);
    dc.SetTextColor(look.textColour);
    XRECT r = rect;
    int align = m_align;
    // The margin goes on the side the text leans against and centred text gets none. With margin
    // 4, a rectangle from 0 to 100 becomes 4–100 for left and 0–96 for right alignment.
    if ((align & XDT_RIGHT) != 0) {
        r.right -= m_margin;
    } else if ((align & XDT_HCENTER) == 0) {
        r.left += m_margin;
    }
    if ((align & XDT_BOTTOM) != 0 && (align & kAlignBottomMargin) != 0) {
        r.bottom -= m_margin;
    } else if ((align & (XDT_VCENTER | XDT_BOTTOM)) == 0) {
        r.top += m_margin;
    }
    unsigned flags = static_cast<unsigned>(align) & kTextFlagsMask;
    // The box is centred in the rectangle whatever the alignment, with 2 pixels to spare on each
    // side: text 40 wide at font height 12 gets a 44×16 box. It must be filled before the text,
    // which would otherwise be covered.
    if ((m_flags & UI_TEXT_BOX) != 0) {
        XSIZE size = dc.MeasureText(m_label);
        int boxW = size.cx + 4;
        int boxH = static_cast<int>(dc.FontHeight()) + 4;
        int x = r.left + (r.Width() - boxW) / 2;
        int y = r.top + (r.Height() - boxH) / 2;
        dc.FillRect(XRECT{x, y, x + boxW, y + boxH}, kTextBoxColour);
    }
    // Set before the choice below, so the wrapped and fitted paths get the outline colour as their
    // shadow colour too.
    if (look.outline) {
        dc.SetShadowColor(look.outlineColour);
        flags |= XDT_SHADOW;
    }
    if ((m_flags & UI_TEXT_CUSTOM) != 0) {
        dc.DrawTextWrapped(m_label, r, flags | XDT_WRAP);
    } else if ((m_flags & UI_FIT_TEXT) != 0) {
        DrawFitText(dc, r, flags);
    } else if (m_label.find("++") != std::string::npos) {
        DrawPlusLabel(dc, r, flags, state);
    } else if (look.outline) {
        dc.DrawTextOutlined(m_label, -1, r, look.outlineColour, flags);
    } else {
        dc.DrawText(m_label, -1, r, flags, 0);
    }
}

void UIBTN::DrawFitText(XDC& dc, const XRECT& rect, unsigned flags) {
    if (m_fontHeight > 0) {
        dc.SetFontHeight(m_fontHeight);
    }
    int textW = dc.MeasureText(m_label).cx;
    double room = rect.Width() - 2.0 * m_margin;
    // A width of 0 is ruled out before the division. With 90 pixels of room and a text 120 wide,
    // the scale becomes 0.75; text that already fits is not stretched.
    bool narrowed = textW > 0 && room / textW < 1.0;
    if (narrowed) {
        // The floor of 0.1 keeps the scale positive even when the margins leave no room at all.
        dc.SetFontWidthScale(std::max(0.1, room / textW));
        if (m_fontHeight > 0) {
            dc.SetFontHeight(m_fontHeight); // applies the new width scale
        }
    }
    dc.DrawText(m_label, -1, rect, flags, 0);
    if (narrowed) {
        dc.SetFontWidthScale(1.0);
    }
}

// "A++B" labels: the parts are stacked as lines, the block aligned as a single label would be.
void UIBTN::DrawPlusLabel(XDC& dc, const XRECT& rect, unsigned flags, int state) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Each search resumes after the last separator, so "A+++B" splits into "A" and "+B". Empty
    // parts are kept and take up a blank line.
    for (size_t at = m_label.find("++"); at != std::string::npos; at = m_label.find("++", start)) {
        parts.push_back(m_label.substr(start, at - start));
        start = at + 2;
    }
    parts.push_back(m_label.substr(start));
    int lineH = std::max(1, static_cast<int>(dc.FontHeight()) + 2);
    int blockH = lineH * static_cast<int>(parts.size());
    // Three parts at font height 12 make lines of 14 and a block of 42, which starts 9 pixels down
    // in a rectangle 60 high.
    int top = (flags & XDT_VCENTER) != 0 ? rect.top + (rect.Height() - blockH) / 2 : rect.top;
    const StateLook& look = Look(state);
    for (const std::string& part : parts) {
        XRECT line{rect.left, top, rect.right, top + lineH};
        // The vertical position is already in the line's rectangle, so only the horizontal and
        // other flags are passed on.
        unsigned lineFlags = flags & ~(XDT_VCENTER | XDT_BOTTOM);
        if (look.outline) {
            dc.DrawTextOutlined(part, -1, line, look.outlineColour, lineFlags);
        } else {
            dc.DrawText(part, -1, line, lineFlags, 0);
        }
        top += lineH;
    }
}

void UIBTN::DrawChildren(XDC& dc) {
    for (UIBASE* child : m_children) {
        // Draw is introduced by UIBTN, not by its base, so a child of another kind is passed over.
        // A child button draws its own children in turn.
        if (auto* button = dynamic_cast<UIBTN*>(child)) {
            button->Draw(dc);
        }
    }
}
