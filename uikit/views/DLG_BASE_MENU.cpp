/*
 * Builds a menu screen from a list of captions and reports which item was clicked. OnShow attaches
 * the two extra containers and calls Redraw, which runs the overridable steps in a fixed order, so
 * captions must be set before it. An item's identifier is 3000 plus its index, and OnEvent turns
 * it back for OnMenuItem.
 */
#include "uikit/views/DLG_BASE_MENU.h"

#include <algorithm>

namespace {
XRECT g_defaultMenuRect{0, 36, 900, 543};
constexpr int kColumns = 3;
} // namespace

void UI_SetDefaultMenuRect(const XRECT& rect) {
    g_defaultMenuRect = rect;
}
XRECT UI_DefaultMenuRect() {
    return g_defaultMenuRect;
}

int DLG_BASE_MENU::OnShow() {
    DLG_BASE::OnShow();
    m_menu.Attach(this, 1, false);
    m_extra.Attach(this, 2, false);
    m_menu.SetEnabled(false);
    m_extra.SetEnabled(false);
    Redraw();
    return 1;
}

void DLG_BASE_MENU::Redraw() {
    PrepareMenu();
    LoadMenuImages();
    TakeDefaultLayout();
    // Emptied before the steps that add buttons, or each rebuild would double them; m_extra is not
    // emptied here.
    m_buttons.RemoveAll();
    m_menu.RemoveAll();
    BeforeMenuLayout();
    AddMenuItems();
    LayoutMenuItems();
    OnMenuBuilt();
    OnActivate();
}

void DLG_BASE_MENU::LayoutMenuItems() {
    int count = MenuItemCount();
    if (count == 0) {
        return;
    }
    // With the default rectangle and spacing 3 this is 900 − 9 + 3 = 894. Three columns are then
    // (894 − 6) / 3 = 296 wide and start at 1, 300 and 599; the fourth item opens a second row 63
    // lower.
    int available = m_layout.right - m_layout.left - 3 * m_spacing + 3;
    // Fewer than three items share the full width. The return for 0 items above keeps the division
    // from dividing by zero.
    int columns = std::min(count, kColumns);
    int itemW = std::max(1, (available - (columns - 1) * m_spacing) / columns);
    for (int i = 0; i < count; ++i) {
        int x = m_layout.left + m_frameOrigin + (i % columns) * (itemW + m_spacing);
        int y = m_layout.top + m_frameOrigin + (i / columns) * (kRowHeight + m_spacing);
        int index = m_menu.AddAt(kFirstItemId + i, 0, UI_VISIBLE | UI_ENABLED, x, y, itemW, kRowHeight);
        m_menu.SetLabel(index, m_captions[static_cast<size_t>(i)]);
    }
    m_menu.SetEnabled(true);
}

void DLG_BASE_MENU::OnPaint(XDC& dc) {
    DLG_BASE::OnPaint(dc);
    m_menu.DrawAll(dc);
    m_extra.DrawAll(dc);
}

int DLG_BASE_MENU::OnEvent(int widgetId, int event, void* param) {
    if (event == UI_EVT_CLICK && widgetId >= kFirstItemId && widgetId < kFirstItemId + MenuItemCount()) {
        return OnMenuItem(widgetId - kFirstItemId);
    }
    return DLG_BASE::OnEvent(widgetId, event, param);
}

int DLG_BASE_MENU::OnMouseDown(int x, int y, int buttons) {
    if (DLG_BASE::OnMouseDown(x, y, buttons) != 0) {
        return 1;
    }
    for (UICC* cc : {&m_menu, &m_extra}) {
        if (cc->MouseDown(x, y) != 0) {
            cc->RedrawDirty();
            return 1;
        }
    }
    return 0;
}

int DLG_BASE_MENU::OnMouseUp(int x, int y, int buttons) {
    // Only the container that took the press reacts to the release.
    if (m_buttons.HoldsPointer()) {
        return DLG_BASE::OnMouseUp(x, y, buttons);
    }
    for (UICC* cc : {&m_menu, &m_extra}) {
        if (cc->HoldsPointer()) {
            // After a click the view may be gone, so the container is redrawn only when there was
            // none.
            if (cc->MouseUp(x, y) != 0) {
                return 1;
            }
            cc->RedrawDirty();
            return 0;
        }
    }
    return 0;
}
