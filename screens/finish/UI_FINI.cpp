#include "screens/finish/UI_FINI.h"

#include <mutex>

#include "app/AppState.h"
#include "app/Shell.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "screens/finish/FinishScreen.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/widgets/UiHost.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/VehicleSelection.h"

namespace {

constexpr uint32_t kHeadlineColour = 0xFF8B0041;
constexpr uint32_t kValueColour = 0xFF35FFC4;
constexpr int kHeadlineFont = 20, kExplanationFont = 19, kDetailFont = 15;
constexpr int kTextLeft = 130, kTextRight = 730;
constexpr int kHeadlineTopCopied = 322, kHeadlineTopPcOnly = 312, kHeadlineHeight = 20;
constexpr int kExplanationGap = 30, kExplanationLine = 21;

struct Placed {
    XRECT rect;
    const char* text;
};

screens::FinishKind KindNow() {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex);
    return s.selectedDrive.empty() ? screens::FinishKind::PcOnly : screens::FinishKind::CopiedToMedium;
}

} // namespace

UI_FINI::UI_FINI() : DLG_BASE(kViewId), m_kind(KindNow()) {
    const workflow::VehicleSelection selection = workflow::CurrentSelection();
    m_modelName = selection.modelName;
    m_submodelName = selection.submodelName;
}

int UI_FINI::OnShow() {
    DLG_BASE::OnShow();
    m_titleBar.RemoveAll();
    m_titleBar.Attach(this, 1);
    screens::AddTitleBarButtons(m_titleBar, kHomeId, kMinimiseId, kExitId);
    return 1;
}

void UI_FINI::OnHide() {
    m_titleBar.RemoveAll();
}

void UI_FINI::OnPaint(XDC& dc) {
    const bool copied = m_kind == screens::FinishKind::CopiedToMedium;
    screens::DrawScreenFrame(dc, screens::TitleBand::Finish,
                             copied ? screens::Body::FinishCopied : screens::Body::FinishPcOnly);
    DrawTexts(dc);
    m_titleBar.DrawAll(dc);
    DrawDetails(dc);
    screens::DrawVersionText(dc);
}

void UI_FINI::DrawTexts(XDC& dc) {
    const bool copied = m_kind == screens::FinishKind::CopiedToMedium;
    const bool finished = app::App().copyFinished.load() != 0;
    const int top = copied ? kHeadlineTopCopied : kHeadlineTopPcOnly;
    dc.SetFontHeight(kHeadlineFont);
    dc.SetTextColor(kHeadlineColour);
    dc.DrawText(screens::FinishHeadline(m_kind, finished), -1,
                XRECT{kTextLeft, top, kTextRight, top + kHeadlineHeight}, XDT_VCENTER);
    dc.SetFontHeight(kExplanationFont);
    dc.SetTextColor(theme::kInk);
    int lineTop = top + kExplanationGap;
    for (std::string_view line : screens::FinishExplanation(m_kind, finished)) {
        dc.DrawText(line, -1, XRECT{kTextLeft, lineTop, kTextRight, lineTop + kExplanationLine}, XDT_VCENTER);
        lineTop += kExplanationLine;
    }
}

void UI_FINI::DrawDetails(XDC& dc) {
    static const Placed kLabels[] = {{{134, 230, 234, 250}, "차종 :"},
                                     {{134, 250, 234, 280}, "모델명 :"},
                                     {{343, 230, 443, 250}, "소프트웨어 버전 :"},
                                     {{343, 256, 443, 276}, "지도데이터 버전 :"}};
    dc.SetFontHeight(kDetailFont);
    dc.SetTextColor(0xFFFFFFFF);
    for (const Placed& label : kLabels) {
        dc.DrawText(label.text, -1, label.rect, XDT_VCENTER);
    }
    std::string appVersion, mapVersion;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex);
        appVersion = s.latest.app;
        mapVersion = s.latest.map;
    }
    dc.SetTextColor(kValueColour);
    dc.DrawText(m_modelName, -1, XRECT{190, 230, 534, 250}, XDT_VCENTER);
    dc.DrawText(m_submodelName, -1, XRECT{190, 250, 534, 280}, XDT_VCENTER);
    dc.DrawText(appVersion, -1, XRECT{450, 230, 743, 250}, XDT_VCENTER);
    dc.DrawText(mapVersion, -1, XRECT{450, 256, 743, 276}, XDT_VCENTER);
}

int UI_FINI::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    switch (widgetId) {
    case kMinimiseId:
        UI_Host().Minimise();
        return 1;
    case kExitId:
        screens::ExitWithReport(1, "I'm ok");
        return 1;
    case kHomeId:
        screens::CloseFinishScreen();
        screens::GoHome();
        return 1;
    default:
        return 0;
    }
}

int UI_FINI::OnMouseDown(int x, int y, int /*buttons*/) {
    if (m_titleBar.MouseDown(x, y) == 0) {
        return 0;
    }
    Screen_Invalidate(nullptr);
    return 1;
}

int UI_FINI::OnMouseUp(int x, int y, int /*buttons*/) {
    // A click may close this screen: nothing is touched after one.
    if (m_titleBar.MouseUp(x, y) != 0) {
        return 1;
    }
    Screen_Invalidate(nullptr);
    return 0;
}

// A medium plugged in now has its records read at once, so that going home finds it known.
void UI_FINI::OnTick() {
    m_watch.Tick();
    Screen_Invalidate(nullptr);
}
