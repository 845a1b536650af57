/*
 * Hit-tests a button by its own areas when it has some, and paints extras over the normal drawing
 * while it is visible.
 */
#include "uikit/widgets/UIEXBTN.h"

int UIEXBTN::HitTest(int x, int y) const {
    if (m_areas.empty()) {
        return UIBTN::HitTest(x, y);
    }
    // On a button at 50,20 the area 0,0–10,10 is tested as 50,20–60,30.
    for (const XRECT& area : m_areas) {
        if (UI_RectContains(XRECT{m_rect.left + area.left, m_rect.top + area.top, m_rect.left + area.right,
                                  m_rect.top + area.bottom},
                            x, y)) {
            return 1;
        }
    }
    return 0;
}

void UIEXBTN::Draw(XDC& dc) {
    UIBTN::Draw(dc);
    if (IsVisible()) {
        DrawExtra(dc);
    }
}
