// UILIST's drawing: background image, rows, then the scroll parts.
#include <algorithm>

#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UILIST.h"

namespace {
// Fallback colours for a list whose skin has no usable picture for the background or an arrow.
constexpr uint32_t kPlainBackground = 0x50000000;
constexpr uint32_t kPlainArrow = 0xC8FAFAFA;

// An arrow drawn as a triangle where the skin has no picture for it.
void DrawPlainArrow(XDC& dc, const UIBTN& arrow, bool up) {
    if (arrow.Image() != nullptr && arrow.Image()->Load() != 0) {
        return;
    }
    const XRECT& r = arrow.Rect();
    int cx = (r.left + r.right) / 2;
    // A third of the arrow's width serves as both half the base and the height: 24 pixels wide
    // gives a triangle 16 wide and 8 high, centred in the rectangle. The minimum of 2 keeps it
    // visible on a very narrow bar.
    int half = std::max(2, r.Width() / 3);
    int top = r.top + (r.Height() - half) / 2;
    XPOINT points[3];
    if (up) {
        points[0] = {cx - half, top + half};
        points[1] = {cx + half, top + half};
        points[2] = {cx, top};
    } else {
        points[0] = {cx - half, top};
        points[1] = {cx + half, top};
        points[2] = {cx, top + half};
    }
    dc.SetPen(1, kPlainArrow);
    dc.DrawPolygon(points, 3);
}
} // namespace

void UILIST::DrawBackground(XDC& dc) {
    int number = m_listRect.Width() < kNarrowListWidth ? m_images.background : m_images.backgroundWide;
    // The picture object is kept between draws and replaced only when the number changes, by
    // SetImages or by the width: 234 takes background, 235 takes backgroundWide.
    if (m_background == nullptr || m_background->Number() != number) {
        m_background = std::make_unique<XBMP>();
        m_background->SetPackImage(number);
    }
    if (number > 0 && m_background->Load() != 0) {
        // The picture's row lines are laid out for its own height: fitted to the list, they fall
        // on the rows' edges whatever the list's height.
        const int w = m_background->Width(), h = m_background->Height();
        if (w == m_listRect.Width() && h == m_listRect.Height()) {
            m_background->Draw(dc, m_listRect.left, m_listRect.top);
        } else {
            m_background->DrawStretched(dc, m_listRect, XRECT{0, 0, w, h});
        }
    } else {
        // Reached when the number is 0 or less or the picture does not load, so the area is
        // painted either way.
        dc.FillRect(m_listRect, kPlainBackground);
    }
}

void UILIST::DrawScrollParts(XDC& dc) {
    // Only the up arrow is tested, so both arrows and the indicator must exist or be missing
    // together.
    if (m_up == nullptr || !NeedsScroll()) {
        return;
    }
    // The "more" faces tell that there is more to see in that direction.
    m_up->SetImage(m_top > 0 ? m_images.upMore : m_images.up, m_up->Rect().Width(), m_up->Rect().Height());
    m_down->SetImage(m_top < MaxTop() ? m_images.downMore : m_images.down, m_down->Rect().Width(),
                     m_down->Rect().Height());
    m_pos->Draw(dc);
    m_up->Draw(dc);
    m_down->Draw(dc);
    DrawPlainArrow(dc, *m_up, true);
    DrawPlainArrow(dc, *m_down, false);
}

// Picks row and scroll colours from the brightness of one background pixel, 2 in from the left
// edge at half height. It has to run after DrawBackground and before the rows are drawn, or the
// sample could hit row content. Colours chosen by the screen, or a sample point outside the
// surface, leave everything as it is.
void UILIST::FollowBackground(const XDC& dc) {
    int x = m_listRect.left + 2;
    int y = m_listRect.top + m_listRect.Height() / 2;
    if (m_coloursChosen || !dc.IsBound() || x < 0 || y < 0 || x >= dc.Width() || y >= dc.Height()) {
        return;
    }
    const uint8_t* p = dc.Row(y) + static_cast<size_t>(x) * 3;
    // The weights add up to 1000, so the result stays within 0 to 255: a grey of 200 gives 200 and
    // counts as light, a grey of 140 is still dark.
    bool light = (p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000 > 140;
    if (light) {
        ApplyRowColours(0xFF26303C, 0x8035FFC4, 0xB035FFC4);
    } else {
        ApplyRowColours(0xFFFFFFFF, 0x6035FFC4, 0x9035FFC4);
    }
    if (m_pos != nullptr) {
        m_pos->SetColours(light ? 0x20000000 : UILIST_SCROLL_POS::kTrackColour,
                          light ? 0x90303C48 : UILIST_SCROLL_POS::kThumbColour);
    }
}

void UILIST::DrawAll(XDC& dc) {
    DrawBackground(dc);
    FollowBackground(dc);
    for (int i = 0; i < Count(); ++i) {
        UIBTN* row = Item(i);
        if (row->IsVisible()) {
            row->Draw(dc);
        } else {
            // A hidden row is not drawn, so its mark is cleared here; left set, it could keep
            // IsDirty true.
            row->SetFlags(UI_DIRTY, false);
        }
    }
    DrawScrollParts(dc);
    m_dirty = false;
}

void UILIST::RedrawDirty() {
    if (Screen_GetDC() == nullptr || !IsDirty()) {
        return;
    }
    // One dirty row repaints the whole list from its background up, but only the list's rectangle
    // is presented.
    Screen_BeginPaint();
    DrawAll(*Screen_GetDC());
    Screen_Present(m_listRect);
    Screen_EndPaint();
}
