// UILIST's pointer handling: scroll parts first (when there is something to scroll), then rows.
#include <algorithm>

#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UILIST.h"
#include "uikit/widgets/UiPointer.h"

int UILIST::MouseDown(int x, int y) {
    if (!m_enabled) {
        return 0;
    }
    // HitPart yields kNone without a bar or when all rows fit, so such a press goes on to the
    // rows.
    int part = HitPart(x, y);
    if (part != kNone) {
        m_heldPart = part;
        // A repeat tick brings no pointer position of its own, so the last one is kept for its hit
        // test.
        m_lastX = x;
        m_lastY = y;
        UI_SetPointerHolder(this);
        // The thumb is left out: it follows MouseMove instead of the timer.
        if (part == kUpArrow || part == kDownArrow || part == kPageUp || part == kPageDown) {
            StartRepeat(part);
        }
        return 1;
    }
    return PressRow(x, y);
}

// Makes the pressed row's entry current at the press, not at the release. An empty row (entry −1)
// is refused before any state changes.
int UILIST::PressRow(int x, int y) {
    int row = ItemAt(x, y);
    auto* item = static_cast<UILISTITEM*>(Item(row));
    if (item == nullptr || item->Entry() < 0) {
        return 0;
    }
    ClearPressedAll();
    item->SetFlags(UI_PRESSED, true);
    m_current = item->Entry();
    RefreshRows();
    UI_SetPointerHolder(this);
    // Sent last, so an owner that asks for Current() already gets the new entry.
    item->Notify(UI_EVT_ITEM_PRESSED, this);
    return 1;
}

// Handles moves only while a scroll part is held; a held row gets 0. Over an arrow or page area
// the move just updates the position that the next repeat tick tests.
int UILIST::MouseMove(int x, int y) {
    if (!HoldsPointer() || m_heldPart == kNone) {
        return 0;
    }
    m_lastX = x;
    m_lastY = y;
    if (m_heldPart == kThumb) {
        ThumbTo(y, false);
    }
    return 1;
}

int UILIST::MouseUp(int x, int y) {
    if (!HoldsPointer()) {
        return 0;
    }
    UI_SetPointerHolder(nullptr);
    // The repeat ends before the release is acted on, so no further tick can add to the step
    // below.
    StopRepeat();
    if (m_heldPart != kNone) {
        int part = m_heldPart;
        m_heldPart = kNone;
        // Release over the same part scrolls once more, on top of any repeat ticks, so a click
        // shorter than 300 ms still moves. In a page area, a thumb that has meanwhile reached the
        // pointer changes the hit and no page is added.
        int hit = HitPart(x, y);
        switch (part) {
        case kUpArrow:
            if (hit == part)
                Step(-1);
            break;
        case kDownArrow:
            if (hit == part)
                Step(1);
            break;
        case kPageUp:
            if (hit == part)
                ScrollBy(-m_rows);
            break;
        case kPageDown:
            if (hit == part)
                ScrollBy(m_rows);
            break;
        case kThumb:
            ThumbTo(y, true);
            break;
        default:
            break;
        }
        m_dirty = true;
        return 1;
    }
    int pressed = PressedIndex();
    UIBTN* item = Item(pressed);
    if (item == nullptr) {
        return 0;
    }
    item->SetFlags(UI_PRESSED, false);
    // Leaving the row before release cancels the click, though the entry chosen by the press stays
    // current.
    if (ItemAt(x, y) != pressed) {
        return 0;
    }
    item->Notify(UI_EVT_CLICK, this);
    return 1;
}

// Brings the row the pointer stands for into view, one step at a time. A row past the entries
// present announces "Loading..." and stops at the last entry there is.
void UILIST::ThumbTo(int y, bool final) {
    int row = RowAtTrackY(y);
    // Happens when the bar stands for more rows than are loaded: with 100 total rows, 20 entries
    // and a track 200 high, 150 pixels down gives row 75, cut to entry 19. An empty list ends at
    // −1 and returns below.
    if (row >= ItemCount()) {
        if (final) {
            UI_DrawLoadingNotice();
        }
        row = ItemCount() - 1;
    }
    if (row < 0) {
        return;
    }
    int moved = 0;
    while (row < m_top && ScrollBy(-1) != 0) {
        ++moved;
    }
    // Stops as soon as the row shows at the bottom: with 10 visible rows and top 0, row 25 takes
    // 16 steps to top 16. A ScrollBy that moves nothing ends the loop.
    while (row >= m_top + m_rows && ScrollBy(1) != 0) {
        ++moved;
    }
    if (final && moved > 0 && m_endNotify && m_top >= MaxTop()) {
        NotifyList(UI_EVT_LIST_END);
    }
}

void UI_DrawLoadingNotice() {
    XDC* dc = Screen_GetDC();
    if (dc == nullptr) {
        return;
    }
    Screen_BeginPaint();
    int w = Screen_Width();
    int h = Screen_Height();
    XRECT area{w / 4, h / 4, w * 3 / 4, h * 3 / 4};
    dc->SetFontHeight(50);
    uint32_t previous = dc->SetTextColor(0xC8FAFAFA);
    dc->DrawText("Loading...", -1, area, XDT_HCENTER | XDT_VCENTER, 0);
    // The drawing context is shared with the widgets, so their text colour is put back.
    dc->SetTextColor(previous);
    Screen_Present(area);
    Screen_EndPaint();
}
