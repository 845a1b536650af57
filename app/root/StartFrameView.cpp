/*
 * Paints the start screen from the shared skin and handles only the bottom close button itself,
 * leaving all other events to DLG_BASE.
 */
#include "app/root/StartFrameView.h"

#include "app/AppState.h"
#include "app/CommonSkin.h"
#include "app/Shell.h"
#include "uikit/draw/XDC.h"
#include "uikit/widgets/UiWidgetDefs.h"

#include <cstdio>

namespace app {

StartFrameView::StartFrameView(int id) : DLG_BASE(id) {}

int StartFrameView::OnShow() {
    DLG_BASE::OnShow();
    constexpr uint32_t kFlags = UI_VISIBLE | UI_ENABLED;
    // Emptied first, so a second OnShow does not add the three buttons twice.
    m_buttons.RemoveAll();
    m_buttons.AddAt(kMinimiseId, 20, kFlags, 836, 0, 26, 36);
    m_buttons.AddAt(kCloseId, 14, kFlags, 866, 0, 26, 36);
    m_buttons.AddAt(kCloseBottomId, 16, kFlags, 400, 543, 100, 57);
    return 1;
}

void StartFrameView::OnPaint(XDC& dc) {
    CommonSkin& skin = Skin();
    skin.topBand.Draw(dc, 0, 0);
    skin.titleBands[0].Draw(dc, 0, 28);
    skin.bodies[0].Draw(dc, 0, 162);
    skin.bottomBand.Draw(dc, 0, 543);
    char version[32];
    snprintf(version, sizeof version, "ver. %d", App().programVersion);
    dc.SetFontHeight(13);
    dc.SetTextColor(0xffffffff);
    dc.DrawText(version, -1, XRECT{196, 0, 420, 28}, XDT_VCENTER);
    // The base class paints last, so whatever it draws lands on top of the bands and the version
    // text.
    DLG_BASE::OnPaint(dc);
}

int StartFrameView::OnEvent(int widgetId, int event, void* param) {
    if (event == UI_EVT_CLICK && widgetId == kCloseBottomId) {
        // Returning 1 right after this call keeps the click from reaching the base class as well.
        ConfirmExitAndReport({-1, "The user canceled the download.", App().accessToken, true});
        return 1;
    }
    return DLG_BASE::OnEvent(widgetId, event, param);
}

}  // namespace app
