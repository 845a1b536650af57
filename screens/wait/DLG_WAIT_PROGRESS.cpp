#include "screens/wait/DLG_WAIT_PROGRESS.h"

#include "platform/Text.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"

namespace {

constexpr int kFontHeight = 20;
constexpr int kLine1Top = 38, kLine1Bottom = 60;
constexpr int kLine2Top = 80, kLine2Bottom = 110;
constexpr int kCloseIds[] = {15, 16};
constexpr int kResultIds[] = {1, 2, 6, 7};

bool Contains(const int* first, const int* last, int id) {
    for (; first != last; ++first) {
        if (*first == id)
            return true;
    }
    return false;
}

} // namespace

DLG_WAIT_PROGRESS::DLG_WAIT_PROGRESS() : UI_VW(kViewId) {
    SetOverlay(true);
}

DLG_WAIT_PROGRESS::~DLG_WAIT_PROGRESS() = default;

void DLG_WAIT_PROGRESS::Layout() {
    m_background.SetPackImage(kBackgroundImage);
    if (m_background.Load() == 1 && m_background.Width() > 0) {
        m_imageW = m_background.Width();
        m_imageH = m_background.Height();
    }
    const int screenW = Screen_GetDC() != nullptr ? Screen_Width() : 900;
    const int screenH = Screen_GetDC() != nullptr ? Screen_Height() : 600;
    m_imageX = (screenW - m_imageW) / 2;
    m_imageY = (screenH - m_imageH) / 2;
    SetRect(XRECT{m_imageX - kMargin, m_imageY - kMargin, m_imageX + m_imageW + kMargin,
                  m_imageY + m_imageH + kMargin});
}

int DLG_WAIT_PROGRESS::OnShow() {
    Layout();
    return 1;
}

void DLG_WAIT_PROGRESS::OnHide() {
    m_background.Unload();
}

void DLG_WAIT_PROGRESS::SetText(std::string_view line1, int value) {
    SetTexts(line1, {}, value);
}

void DLG_WAIT_PROGRESS::SetTexts(std::string_view line1, std::string_view line2, int value) {
    m_line1 = platform::CutAtCharBoundary(line1, kLineBytes);
    m_line2 = platform::CutAtCharBoundary(line2, kLineBytes);
    m_value = value;
    RepaintNow();
}

// The texts change while the caller keeps the user-interface thread busy (a fetch starting, a
// format about to run), so the popup is drawn now rather than at the loop's next turn.
void DLG_WAIT_PROGRESS::RepaintNow() {
    XRECT area = Rect();
    if (!IsShown() || Screen_GetDC() == nullptr) {
        return;
    }
    Screen_BeginPaint();
    XDC& dc = *Screen_GetDC();
    dc.SetClip(area);
    if (Parent() != nullptr) {
        Parent()->OnPaint(dc);
    }
    OnPaint(dc);
    dc.ResetClip();
    Screen_Present(area);
    Screen_EndPaint();
}

void DLG_WAIT_PROGRESS::OnPaint(XDC& dc) {
    if (m_line1.empty()) {
        return;
    }
    if (m_background.IsLoaded() && m_background.Width() > 0) {
        m_background.Draw(dc, m_imageX, m_imageY);
    } else {
        dc.FillRoundRect(XRECT{m_imageX, m_imageY, m_imageX + m_imageW, m_imageY + m_imageH}, 10,
                         theme::kNavy800);
    }
    const unsigned centred = XDT_HCENTER | XDT_VCENTER;
    dc.SetFontHeight(kFontHeight);
    dc.SetTextColor(0xFFFFFFFF);
    const int right = m_imageX + m_imageW;
    dc.DrawText(m_line1, -1, XRECT{m_imageX, m_imageY + kLine1Top, right, m_imageY + kLine1Bottom}, centred);
    if (!m_line2.empty()) {
        dc.DrawText(m_line2, -1, XRECT{m_imageX, m_imageY + kLine2Top, right, m_imageY + kLine2Bottom},
                    centred);
    }
}

int DLG_WAIT_PROGRESS::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    if (Contains(std::begin(kCloseIds), std::end(kCloseIds), widgetId)) {
        screens::CloseWaitPopupView();
        return 1;
    }
    if (Contains(std::begin(kResultIds), std::end(kResultIds), widgetId)) {
        if (!IsModalRunning()) {
            screens::CloseWaitPopupView();
        } else {
            UI_EndModal(this, widgetId);
        }
        return 1;
    }
    return 0;
}

// The screen underneath polls its workers on the tick; the popup must not stop it.
void DLG_WAIT_PROGRESS::OnTick() {
    if (UI_VW* parent = Parent()) {
        parent->OnTick();
    }
}
