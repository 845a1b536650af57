#include "screens/wait/DLG_WAIT_PROGRESS.h"

#include <cstdio>
#include <utility>

#include "app/Shell.h"
#include "base/Clock.h"
#include "platform/Text.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/CloseRequest.h"

namespace {

constexpr int kFontHeight = 20;
constexpr int kLine1Top = 38, kLine1Bottom = 60;
constexpr int kLine2Top = 80, kLine2Bottom = 110;
constexpr int kElapsedTop = 114, kElapsedBottom = 136, kElapsedFont = 14;
constexpr int kQuitInset = 8;
// On the window's title-bar close button (860, 0; 26 × 36), as every screen lays it out.
bool OnTitleClose(int x, int y) {
    return x >= 860 && x < 886 && y >= 0 && y < 36;
}

// The close mark: a cross of two strokes, on a lighter disc while pressed.
void DrawQuitMark(UIBTN& button, XDC& dc) {
    const XRECT r = button.Rect();
    if (button.StateIndex() == 2) {
        dc.FillRoundRect(r, (r.right - r.left) / 2.0, theme::kHalo);
    }
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0, arm = 6.0;
    dc.SetPen(2.0, theme::kWhite);
    const XPOINTF down[] = {{cx - arm, cy - arm}, {cx + arm, cy + arm}};
    const XPOINTF up[] = {{cx - arm, cy + arm}, {cx + arm, cy - arm}};
    dc.DrawPolylineF(down, 2);
    dc.DrawPolylineF(up, 2);
}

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
    m_quit.RemoveAll();
    m_quit.Attach(this, 1);
    const XRECT r = QuitRect();
    const int mark = m_quit.AddAt(kQuitId, 0, UI_ENABLED, r.left, r.top, r.right - r.left, r.bottom - r.top);
    m_quit.Item(mark)->SetDrawCallback(DrawQuitMark);
    return 1;
}

void DLG_WAIT_PROGRESS::OnHide() {
    m_background.Unload();
    m_quit.RemoveAll();
}

XRECT DLG_WAIT_PROGRESS::QuitRect() const {
    const int right = m_imageX + m_imageW - kQuitInset;
    const int top = m_imageY + kQuitInset;
    return XRECT{right - kQuitSize, top, right, top + kQuitSize};
}

void DLG_WAIT_PROGRESS::SetClose(screens::WaitClose close) {
    m_quit.SetFlagsAll(UI_VISIBLE, close == screens::WaitClose::AsksToQuit);
}

bool DLG_WAIT_PROGRESS::HasQuit() const {
    const UIBTN* mark = m_quit.ItemById(kQuitId);
    return mark != nullptr && mark->Has(UI_VISIBLE);
}

void DLG_WAIT_PROGRESS::SetRunning(bool on) {
    m_running = on;
    if (on) {
        m_startTick = UI_TickCount();
        m_elapsed.clear();
    }
}

// A wait that lasts tells how long it has been going on, so that a server that does not answer
// is seen waiting rather than taken for a hung window.
void DLG_WAIT_PROGRESS::UpdateElapsed() {
    const uint32_t perSecond = UI_SecondsToTicks(1);
    const uint32_t seconds = (UI_TickCount() - m_startTick) / perSecond;
    std::string text;
    if (m_running && seconds >= static_cast<uint32_t>(kElapsedAfterSeconds)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%u초 경과", seconds);
        text = buffer;
    }
    if (text != m_elapsed) {
        m_elapsed = text;
        RepaintNow();
    }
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
    dc.SetTextColor(theme::kWhite);
    const int right = m_imageX + m_imageW;
    dc.DrawText(m_line1, -1, XRECT{m_imageX, m_imageY + kLine1Top, right, m_imageY + kLine1Bottom}, centred);
    if (!m_line2.empty()) {
        dc.DrawText(m_line2, -1, XRECT{m_imageX, m_imageY + kLine2Top, right, m_imageY + kLine2Bottom},
                    centred);
    }
    if (!m_elapsed.empty()) {
        dc.SetFontHeight(kElapsedFont);
        dc.SetTextColor(theme::kSoftText);
        dc.DrawText(m_elapsed, -1, XRECT{m_imageX, m_imageY + kElapsedTop, right, m_imageY + kElapsedBottom},
                    centred);
    }
    m_quit.DrawAll(dc);
}

int DLG_WAIT_PROGRESS::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    if (widgetId == kQuitId) {
        // Ending the program from here is the window's own close: asked, then reported as the
        // update's times tell.
        app::ConfirmExitAndReport(workflow::CloseRequestNow());
        return 1;
    }
    if (Contains(std::begin(kCloseIds), std::end(kCloseIds), widgetId)) {
        CloseOpen();
        return 1;
    }
    if (Contains(std::begin(kResultIds), std::end(kResultIds), widgetId)) {
        if (!IsModalRunning()) {
            CloseOpen();
        } else {
            UI_EndModal(this, widgetId);
        }
        return 1;
    }
    return 0;
}

// Presses away from the close mark are ignored: the work underneath goes on. The window's own
// close button (the title bar's, under the popup's reach) does what the mark does while the
// popup offers to end the program, so that the window can always be closed while it waits.
int DLG_WAIT_PROGRESS::OnMouseDown(int x, int y, int /*buttons*/) {
    m_titleClosePressed = HasQuit() && OnTitleClose(x, y);
    if (m_quit.MouseDown(x, y) != 0) {
        RepaintNow();
    }
    return 1;
}

int DLG_WAIT_PROGRESS::OnMouseUp(int x, int y, int /*buttons*/) {
    if (std::exchange(m_titleClosePressed, false) && OnTitleClose(x, y)) {
        OnEvent(kQuitId, UI_EVT_CLICK, nullptr);
        return 1;
    }
    if (m_quit.HoldsPointer() && m_quit.MouseUp(x, y) == 0) {
        RepaintNow(); // released away from the mark: it looks unpressed again
    }
    return 1;
}

void DLG_WAIT_PROGRESS::CloseOpen() {
    DLG_WAIT_PROGRESS* popup = screens::ScreenSlot<DLG_WAIT_PROGRESS>::Release();
    if (popup == nullptr) {
        return;
    }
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

// The screen underneath polls its workers on the tick; the popup must not stop it. That tick may
// close the popup, which is then left alone.
void DLG_WAIT_PROGRESS::OnTick() {
    if (UI_VW* parent = Parent()) {
        parent->OnTick();
    }
    if (IsShown() && screens::ScreenSlot<DLG_WAIT_PROGRESS>::Get() == this) {
        UpdateElapsed();
    }
}
