/*
 * Keeps a widget's rectangle, flags and owner, and passes its events up to that owner. Nothing is
 * drawn here: changes only set UI_DIRTY, and the owner redraws later.
 */
#include "uikit/widgets/UIBASE.h"

void UIBASE::Init(UiEventSink* owner, int id, uint32_t flags, const XRECT& rect, int smallA, int style,
                  int extra) {
    m_owner = owner;
    m_id = id;
    m_flags = flags;
    m_rect = rect;
    m_small[0] = smallA < 0 ? 2 : smallA;
    m_style = style;
    m_extra = extra;
}

void UIBASE::Move(int dx, int dy) {
    m_rect.left += dx;
    m_rect.right += dx;
    m_rect.top += dy;
    m_rect.bottom += dy;
    m_flags |= UI_DIRTY;
}

uint32_t UIBASE::SetFlags(uint32_t bits, bool on) {
    uint32_t next = on ? (m_flags | bits) : (m_flags & ~bits);
    // UI_DIRTY alone is exempt, or clearing it after a redraw would count as a change and set it
    // again.
    if (next != m_flags && bits != UI_DIRTY) {
        next |= UI_DIRTY;
    }
    m_flags = next;
    return m_flags;
}

int UIBASE::NotifyAs(int id, int event, void* param) {
    return m_owner != nullptr ? m_owner->OnEvent(id, event, param) : 0;
}

int UIBASE::Notify(int event, void* param) {
    return NotifyAs(m_id, event, param);
}

int UIBASE::HitTest(int x, int y) const {
    return UI_RectContains(m_rect, x, y) ? 1 : 0;
}

void UIBASE::SetRect(const XRECT& rect) {
    // An unchanged rectangle causes no redraw, whereas Move marks the widget dirty even for (0,
    // 0).
    if (rect.left == m_rect.left && rect.top == m_rect.top && rect.right == m_rect.right &&
        rect.bottom == m_rect.bottom) {
        return;
    }
    m_rect = rect;
    m_flags |= UI_DIRTY;
}
