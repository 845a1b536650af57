// The chooser's parts and how it is drawn: the selector (caption, field, choose button) in the
// title band, the drop-down list below the field, the OK button and the title-bar buttons.
#include "screens/ScreenFrame.h"
#include "screens/chooser/UI_SPLASH.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/widgets/UiWidgetDefs.h"

namespace {

constexpr uint32_t kVisibleEnabled = UI_VISIBLE | UI_ENABLED;
constexpr XRECT kSelectorBox{220, 128, 620, 158};
// OnPaint fills this area with the card colour to cover what the start screen's picture shows
// there.
constexpr XRECT kCardInside{72, 194, 828, 506}; // inside the body picture's card
constexpr int kCaptionX = 233, kCaptionY = 135, kCaptionW = 371, kCaptionH = 25;
constexpr int kFieldX = 232, kFieldY = 160, kFieldW = 323, kFieldH = 25;
constexpr int kChooseX = 555, kChooseW = 48;
constexpr int kListLeft = 232, kListRight = 603, kMinScreenHeight = 310;
constexpr int kOkW = 100, kOkH = 30, kOkGap = 20;
constexpr int kTextFont = 17, kOkFont = 18;
constexpr unsigned kLeftMiddle = XDT_VCENTER;
constexpr unsigned kCentred = XDT_HCENTER | XDT_VCENTER;

// Without a screen buffer the layout is worked out for 900 by 600, so the rectangles can be asked
// for before one exists.
int ScreenW() {
    return Screen_GetDC() != nullptr ? Screen_Width() : 900;
}
int ScreenH() {
    return Screen_GetDC() != nullptr ? Screen_Height() : 600;
}

} // namespace

// The list is 5 * 25 = 125 high. It normally drops from the field's lower edge, 160 + 25 = 185,
// and ends at 310, which is why kMinScreenHeight is 310. On a lower screen it opens upwards
// instead, from 35 to 160.
XRECT UI_SPLASH::ListRect() const {
    const int height = kListRows * kRowHeight;
    const int top = ScreenH() >= kMinScreenHeight ? kFieldY + kFieldH : kFieldY - height;
    return XRECT{kListLeft, top, kListRight, top + height};
}

// Centred across the screen and placed under the list's area whether the list is open or not, so
// the button does not move. At 900 by 600 it is 400, 330, 500, 360.
XRECT UI_SPLASH::OkRect() const {
    const int left = (ScreenW() - kOkW) / 2;
    const int top = ListRect().bottom + kOkGap;
    return XRECT{left, top, left + kOkW, top + kOkH};
}

int UI_SPLASH::OnShow() {
    DLG_BASE::OnShow();
    BuildSelector();
    BuildOk();
    // Each container is emptied before it is filled, here and in the Build methods, so showing the
    // view again does not double its widgets.
    m_titleBar.RemoveAll();
    m_titleBar.Attach(this, 3);
    screens::AddTitleBarButtons(m_titleBar, {kHomeId, kMinimiseId, kExitId});
    return 1;
}

// Builds the caption, the field, the choose button and the list. The field ends at 232 + 323 =
// 555, where the button starts, and the button ends at 603, the list's right edge, so the three
// look like one control.
void UI_SPLASH::BuildSelector() {
    m_selector.RemoveAll();
    m_selector.Attach(this, 1);
    // The caption is drawn by the container but takes no presses.
    const int caption =
        m_selector.AddAt(kCaptionId, 0, UI_VISIBLE, kCaptionX, kCaptionY, kCaptionW, kCaptionH);
    m_selector.SetLabel(caption, "인식된 이동식 디스크");
    m_selector.SetAlign(caption, kLeftMiddle, 0);
    m_selector.SetTextColour(caption, -1, theme::kWhite);

    // The field gets no label here. ShowCurrentInField fills it, so the drives must be refreshed
    // after the view is shown.
    const int field = m_selector.AddAt(kFieldId, 0, kVisibleEnabled, kFieldX, kFieldY, kFieldW, kFieldH);
    m_selector.SetAlign(field, kLeftMiddle, 8);
    m_selector.SetBackColour(field, -1, theme::kCard);
    m_selector.SetTextColour(field, -1, theme::kInk);

    const int choose = m_selector.AddAt(kChooseId, 0, kVisibleEnabled, kChooseX, kFieldY, kChooseW, kFieldH);
    m_selector.SetLabel(choose, "선택");
    m_selector.SetAlign(choose, kCentred, 0);
    m_selector.SetBackColour(choose, -1, theme::kNavy600);
    m_selector.SetBackColour(choose, 2, theme::kNavyLine);
    m_selector.SetTextColour(choose, -1, theme::kWhite);
    m_selector.SetFontHeightAll(kTextFont);

    const XRECT list = ListRect();
    m_list.RemoveAll();
    m_list.Attach(this, kListId);
    m_list.Layout(kListRows, list.left, list.top, list.right - list.left, kRowHeight, 0, XDT_VCENTER);
    m_list.SetFontHeightAll(kTextFont);
    m_list.SetRowColours(theme::kInk, theme::kRowCurrent, theme::kRowPressed);
    // Follows m_listOpen, so a list that was open when the view was rebuilt still takes presses.
    m_list.SetEnabled(m_listOpen);
}

void UI_SPLASH::BuildOk() {
    m_ok.RemoveAll();
    m_ok.Attach(this, 2);
    const XRECT r = OkRect();
    const int ok = m_ok.AddAt(kOkId, 0, kVisibleEnabled, r.left, r.top, r.right - r.left, r.bottom - r.top);
    m_ok.SetLabel(ok, "확 인");
    m_ok.SetAlign(ok, kCentred, 0);
    m_ok.SetGradient(ok, theme::kPrimaryTop, theme::kPrimaryBottom, 0, r.bottom - r.top);
    m_ok.SetBackColour(ok, 2, theme::kPrimaryBottom);
    m_ok.SetTextColour(ok, -1, theme::kWhite);
    m_ok.SetFontHeight(ok, kOkFont);
}

// Later parts cover earlier ones: ground, frame, emptied card, selector panel, widgets, and last
// the open list, which must lie over everything it drops across.
void UI_SPLASH::OnPaint(XDC& dc) {
    dc.FillRect(XRECT{0, 0, ScreenW(), ScreenH()}, theme::kChooserGround);
    screens::DrawScreenFrame(dc, screens::TitleBand::Start, screens::Body::Start);
    // The body picture is the start screen's; its card is emptied so that only the chooser's
    // parts stand on it.
    dc.FillRect(kCardInside, theme::kCard);
    screens::DrawVersionText(dc);
    // The panel reaches 6 pixels below the field, to 160 + 25 + 6 = 191; the bottom of
    // kSelectorBox is not used for it.
    dc.FillRoundRect(XRECT{kSelectorBox.left, kSelectorBox.top, kSelectorBox.right, kFieldY + kFieldH + 6}, 6,
                     theme::kNavy700);
    // One pixel larger than the field and button together on every side, which leaves a thin
    // border once they are drawn on top. The open list gets its border the same way.
    dc.FillRect(XRECT{kFieldX - 1, kFieldY - 1, kChooseX + kChooseW + 1, kFieldY + kFieldH + 1},
                theme::kNavyLine);
    m_selector.DrawAll(dc);
    m_ok.DrawAll(dc);
    m_titleBar.DrawAll(dc);
    if (m_listOpen) {
        const XRECT list = ListRect();
        dc.FillRect(XRECT{list.left - 1, list.top - 1, list.right + 1, list.bottom + 1}, theme::kNavyLine);
        dc.FillRect(list, theme::kCard);
        m_list.DrawAll(dc);
    }
}
