// The one wait popup of the program and the operations the screens reach it through.
#include "screens/ScreenNavigation.h"
#include "screens/wait/DLG_WAIT_PROGRESS.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace screens {
namespace {

DLG_WAIT_PROGRESS* g_popup = nullptr;

// The toolkit may destroy the popup on its own (closing every view at exit); the pointer must
// not outlive it.
class SingletonWaitPopup final : public DLG_WAIT_PROGRESS {
  public:
    ~SingletonWaitPopup() override {
        if (g_popup == this) {
            g_popup = nullptr;
        }
    }
};

} // namespace

DLG_WAIT_PROGRESS* WaitPopupView() {
    return g_popup;
}

void OpenWaitPopupView(const std::string& line1, const std::string& line2, WaitClose close) {
    if (g_popup != nullptr) {
        return; // the open popup keeps its texts and its close mark
    }
    auto* popup = UI_Create<SingletonWaitPopup>();
    g_popup = popup;
    UI_VW* previous = UI_GetCurrent() != nullptr ? UI_GetCurrent() : UI_GetRoot();
    UI_Show(popup, previous);
    UI_Activate(popup, previous);
    popup->SetClose(close);
    popup->SetRunning(true);
    popup->SetTexts(line1, line2);
    XRECT area = popup->Rect();
    Screen_Invalidate(&area);
}

void SetWaitPopupTexts(const std::string& line1, const std::string& line2) {
    if (g_popup != nullptr) {
        g_popup->SetTexts(line1, line2);
    }
}

void CloseWaitPopupView() {
    DLG_WAIT_PROGRESS* popup = g_popup;
    if (popup == nullptr) {
        return;
    }
    g_popup = nullptr;
    popup->SetRunning(false);
    const bool wasCurrent = UI_GetCurrent() == popup;
    // The parent link is cleared by the toolkit when that view goes, so it is alive when set.
    UI_VW* previous = popup->Parent();
    UI_Hide(popup);
    if (wasCurrent) {
        UI_SetCurrent(previous != nullptr ? previous : UI_GetRoot());
    }
    popup->Destroy();
    Screen_Invalidate(nullptr);
}

bool IsWaitPopupViewOpen() {
    return g_popup != nullptr;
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
