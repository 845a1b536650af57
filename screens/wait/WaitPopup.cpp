/*
 * Keeps at most one wait popup, held in its ScreenSlot, and offers it to the screens as a table of
 * four functions. Opening fills the slot and closing empties it; setting texts or closing with
 * none open does nothing.
 */
#include "screens/wait/WaitPopup.h"

#include "screens/wait/DLG_WAIT_PROGRESS.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace screens {

DLG_WAIT_PROGRESS* WaitPopupView() {
    return ScreenSlot<DLG_WAIT_PROGRESS>::Get();
}

void OpenWaitPopupView(const std::string& line1, const std::string& line2, WaitClose close) {
    if (ScreenSlot<DLG_WAIT_PROGRESS>::Get() != nullptr) {
        return; // the open popup keeps its texts and its close mark
    }
    DLG_WAIT_PROGRESS& popup = ScreenSlot<DLG_WAIT_PROGRESS>::Make();
    UI_VW* previous = UI_GetCurrent() != nullptr ? UI_GetCurrent() : UI_GetRoot();
    UI_Show(&popup, previous);
    UI_Activate(&popup, previous);
    // Must follow UI_Show: OnShow rebuilds the close mark, so a visibility set earlier would be
    // lost.
    popup.SetClose(close);
    popup.SetRunning(true);
    // Last, because it paints at once with the mark as set above.
    popup.SetTexts(line1, line2);
    XRECT area = popup.Rect();
    Screen_Invalidate(&area);
}

void SetWaitPopupTexts(const std::string& line1, const std::string& line2) {
    if (DLG_WAIT_PROGRESS* popup = ScreenSlot<DLG_WAIT_PROGRESS>::Get()) {
        popup->SetTexts(line1, line2);
    }
}

void CloseWaitPopupView() {
    DLG_WAIT_PROGRESS::CloseOpen();
}

bool IsWaitPopupViewOpen() {
    return ScreenSlot<DLG_WAIT_PROGRESS>::Get() != nullptr;
}

void RegisterWaitPopup() {
    WaitPopupOps ops;
    ops.open = &OpenWaitPopupView;
    ops.setTexts = &SetWaitPopupTexts;
    ops.close = &CloseWaitPopupView;
    ops.isOpen = &IsWaitPopupViewOpen;
    SetWaitPopupOps(ops);
}

} // namespace screens
