/*
 * Paints the rounded track and, over it, a thumb whose rectangle is asked from the scroll
 * controller at each draw, so no position is stored here.
 */
#include "uikit/widgets/UILIST_SCROLL_POS.h"

#include "uikit/draw/XDC.h"
#include "uikit/widgets/UI_SCROLL.h"

void UILIST_SCROLL_POS::Draw(XDC& dc) {
    m_flags &= ~UI_DIRTY;
    if (!IsVisible()) {
        return;
    }
    dc.FillRoundRect(m_rect, m_rect.Width() / 2.0, m_track);
    XRECT thumb = m_scroll.ThumbRect();
    if (thumb.Height() > 0) {
        dc.FillRoundRect(XRECT{thumb.left + 1, thumb.top, thumb.right - 1, thumb.bottom},
                         (thumb.Width() - 2) / 2.0, m_thumb);
    }
}
