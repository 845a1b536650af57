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
constexpr int kFilesGap = 8, kFilesLine = 18, kFilesRight = 470;
constexpr size_t kFilesShown = 2;
constexpr int kRetryPicture = 24, kRetryX = 480, kRetryY = 458, kRetryW = 212, kRetryH = 52;
constexpr uint32_t kFilesColour = 0xFF8A5A5A;

struct Placed {
    XRECT rect;
    const char* text;
};

// A path too wide for its place keeps its end, the part that names the file: "...\\KOR\\map.dat".
std::string FitFromTheEnd(XDC& dc, const std::string& text, int width) {
    if (dc.MeasureText(text).cx <= width)
        return text;
    for (size_t start = 1; start < text.size(); ++start) {
        if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            continue; // never inside a character
        const std::string shorter = "..." + text.substr(start);
        if (dc.MeasureText(shorter).cx <= width)
            return shorter;
    }
    return text;
}

bool DriveSelected() {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex);
    return !s.selectedDrive.empty();
}

} // namespace

UI_FINI::UI_FINI()
    : DLG_BASE(kViewId), m_outcome(app::LastUpdateOutcome()),
      m_kind(screens::FinishKindOf(m_outcome, DriveSelected())) {
    const workflow::VehicleSelection selection = workflow::CurrentSelection();
    m_modelName = selection.modelName;
    m_submodelName = selection.submodelName;
}

int UI_FINI::OnShow() {
    DLG_BASE::OnShow();
    m_titleBar.RemoveAll();
    m_titleBar.Attach(this, 1);
    screens::AddTitleBarButtons(m_titleBar, kHomeId, kMinimiseId, kExitId);
    m_actions.RemoveAll();
    m_actions.Attach(this, 2);
    if (m_kind == screens::FinishKind::Failed)
        m_actions.AddAt(kRetryId, kRetryPicture, UI_VISIBLE | UI_ENABLED, kRetryX, kRetryY, kRetryW, kRetryH);
    return 1;
}

void UI_FINI::OnHide() {
    m_titleBar.RemoveAll();
    m_actions.RemoveAll();
}

void UI_FINI::OnPaint(XDC& dc) {
    // A failure keeps the update's title band: the run has not come to its end.
    switch (m_kind) {
    case screens::FinishKind::CopiedToMedium:
        screens::DrawScreenFrame(dc, screens::TitleBand::Finish, screens::Body::FinishCopied);
        break;
    case screens::FinishKind::PcOnly:
        screens::DrawScreenFrame(dc, screens::TitleBand::Finish, screens::Body::FinishPcOnly);
        break;
    case screens::FinishKind::Failed:
        screens::DrawScreenFrame(dc, screens::TitleBand::Update, screens::Body::FinishFailed);
        break;
    }
    DrawTexts(dc);
    m_titleBar.DrawAll(dc);
    m_actions.DrawAll(dc);
    DrawDetails(dc);
    screens::DrawVersionText(dc);
}

void UI_FINI::DrawTexts(XDC& dc) {
    const int top = m_kind == screens::FinishKind::PcOnly ? kHeadlineTopPcOnly : kHeadlineTopCopied;
    dc.SetFontHeight(kHeadlineFont);
    dc.SetTextColor(kHeadlineColour);
    dc.DrawText(screens::FinishHeadline(m_kind), -1, XRECT{kTextLeft, top, kTextRight, top + kHeadlineHeight},
                XDT_VCENTER);
    dc.SetFontHeight(kExplanationFont);
    dc.SetTextColor(theme::kInk);
    int lineTop = top + kExplanationGap;
    for (std::string_view line : screens::FinishExplanation(m_kind, m_outcome.reason)) {
        dc.DrawText(line, -1, XRECT{kTextLeft, lineTop, kTextRight, lineTop + kExplanationLine}, XDT_VCENTER);
        lineTop += kExplanationLine;
    }
    if (m_kind == screens::FinishKind::Failed)
        DrawFailedFiles(dc, lineTop + kFilesGap);
}

// Which files did not make it, left of the retry button.
void UI_FINI::DrawFailedFiles(XDC& dc, int top) {
    dc.SetFontHeight(kDetailFont);
    dc.SetTextColor(kFilesColour);
    for (const std::string& line : screens::FailedFileLines(m_outcome.failedFiles, kFilesShown)) {
        dc.DrawText(FitFromTheEnd(dc, line, kFilesRight - kTextLeft), -1,
                    XRECT{kTextLeft, top, kFilesRight, top + kFilesLine}, XDT_VCENTER);
        top += kFilesLine;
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
    case kExitId: {
        const app::ResultReport report = app::ResultReportFor(m_outcome);
        screens::ExitWithReport(report.code, report.message.c_str());
        return 1;
    }
    case kHomeId:
        screens::CloseFinishScreen();
        screens::GoHome();
        return 1;
    case kRetryId:
        // The same vehicle, and the medium still selected: the update screen takes it up again.
        screens::CloseFinishScreen();
        screens::ShowScreen(screens::ScreenKind::Update);
        return 1;
    default:
        return 0;
    }
}

int UI_FINI::OnMouseDown(int x, int y, int /*buttons*/) {
    if (m_titleBar.MouseDown(x, y) == 0 && m_actions.MouseDown(x, y) == 0) {
        return 0;
    }
    Screen_Invalidate(nullptr);
    return 1;
}

int UI_FINI::OnMouseUp(int x, int y, int /*buttons*/) {
    // A click may close this screen: nothing is touched after one.
    for (UICC* container : {&m_titleBar, &m_actions}) {
        if (container->HoldsPointer()) {
            if (container->MouseUp(x, y) != 0) {
                return 1;
            }
            break;
        }
    }
    Screen_Invalidate(nullptr);
    return 0;
}

// A medium plugged in now has its records read at once, so that going home finds it known.
void UI_FINI::OnTick() {
    m_watch.Tick();
    Screen_Invalidate(nullptr);
}
