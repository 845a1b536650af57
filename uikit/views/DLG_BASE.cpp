/*
 * Gives a screen its button handling by mouse and by key. Both ways lead through m_buttons to a
 * click in OnEvent, which runs the close hook for button 0 and minimises for 522. The hook is one
 * for all screens, not one per view.
 */
#include "uikit/views/DLG_BASE.h"

#include <thread>

#include "uikit/widgets/UiHost.h"

namespace {
DLG_BASE::CloseHook& Hook() {
    static DLG_BASE::CloseHook hook;
    return hook;
}
} // namespace

void DLG_BASE::SetCloseHook(CloseHook hook) {
    Hook() = std::move(hook);
}

int DLG_BASE::OnShow() {
    m_buttons.Attach(this, 0, false);
    return 1;
}

void DLG_BASE::OnPaint(XDC& dc) {
    m_buttons.DrawAll(dc);
}

int DLG_BASE::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    if (widgetId == kCloseId) {
        // Without a hook the click still counts as handled, though nothing closes.
        if (Hook()) {
            Hook()();
        }
        return 1;
    }
    if (widgetId == kMinimiseId) {
        UI_Host().Minimise();
        return 1;
    }
    return 0;
}

int DLG_BASE::OnMouseDown(int x, int y, int /*buttons*/) {
    if (m_buttons.MouseDown(x, y) == 0) {
        return 0;
    }
    m_buttons.RedrawDirty();
    std::this_thread::yield();
    return 1;
}

int DLG_BASE::OnMouseUp(int x, int y, int /*buttons*/) {
    // After a click the view may be gone (its handler may close it): touch nothing.
    if (m_buttons.MouseUp(x, y) != 0) {
        return 1;
    }
    m_buttons.RedrawDirty();
    return 0;
}

int DLG_BASE::OnKeyDown(int key) {
    if (m_buttons.FindById(key) < 0) {
        return 0;
    }
    m_buttons.SelectById(key);
    m_buttons.RedrawDirty();
    return 1;
}

int DLG_BASE::OnKeyUp(int key) {
    UIBTN* button = m_buttons.ItemById(key);
    if (button == nullptr) {
        return 0;
    }
    // The pressed flag is cleared before the click, because the click's handler may close the
    // view; nothing of the view is touched after it.
    button->SetFlags(UI_PRESSED, false);
    m_buttons.ClickById(key);
    return 1;
}

void DLG_BASE::SetBackground(int number, int cellW, int cellH) {
    // One −1 replaces both sizes: (100, −1) gives 68 × 66, not 100 × 66.
    if (cellW == -1 || cellH == -1) {
        cellW = kDefaultCellW;
        cellH = kDefaultCellH;
    }
    m_background.Unload();
    m_background.SetPackImage(number, cellW, cellH);
}
