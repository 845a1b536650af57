/*
 * Shows how a run ended and offers the ways out. The constructor copies the outcome and derives
 * the kind from it, and that kind decides the pictures, the texts and which buttons exist. Clicks
 * reach OnEvent, which closes the view, exits with a result report or starts the safe removal. The
 * removal runs on a worker: OnTick polls it, and ShowRemovalState carries its state over to the
 * buttons. After Close the view is gone, so its members must not be used.
 */
#include "screens/finish/UI_FINI.h"

#include <mutex>

#include "app/Shell.h"
#include "media/ChosenDrives.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenNavigation.h"
#include "service/UpdateFacts.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/VehicleSelection.h"

namespace {

constexpr int kHeadlineFont = 20, kExplanationFont = 19, kDetailFont = 15;
constexpr int kTextLeft = 130, kTextRight = 730;
constexpr int kHeadlineTopCopied = 322, kHeadlineTopPcOnly = 312, kHeadlineHeight = 20;
constexpr int kExplanationGap = 30, kExplanationLine = 21;
constexpr int kFilesGap = 8, kFilesLine = 18, kFilesRight = 690;
// Two paths and the count line just fit above the buttons. After two explanation lines they end at
// 322 + 30 + 2 * 21 + 8 + 3 * 18 = 456, and the buttons start at 458.
constexpr size_t kFilesShown = 2;
// The buttons sit side by side at the card's foot, left of the body picture's emblem.
constexpr int kActionY = 458, kActionH = 52;
// Retry and removal share one place because no kind has both. It ends at 316 + 212 = 528, 12
// pixels before the done button.
constexpr int kRetryPicture = 24, kRemovalPicture = 31, kActionX = 316, kActionW = 212;
constexpr int kDonePicture = 32, kDoneX = 540, kDoneW = 150;
constexpr int kRemovalFont = 16, kRemovalGap = 6, kRemovalLine = 18;
constexpr screens::TitleBarIds kTitleBar{UI_FINI::kHomeId, UI_FINI::kMinimiseId, UI_FINI::kExitId};

struct Placed {
    XRECT rect;
    const char* text;
};

// A path too wide for its place keeps its end, the part that names the file: "...\\KOR\\map.dat".
std::string FitFromTheEnd(XDC& dc, const std::string& text, int width) {
    if (dc.MeasureText(text).cx <= width)
        return text;
    // Drops one more character from the front on each pass, so the first text that fits is the
    // longest possible. If none fits, the full text is returned.
    for (size_t start = 1; start < text.size(); ++start) {
        // In UTF-8 the bytes after a character's first one have the form 10xxxxxx: 0x97 gives 0x80
        // here and is skipped, while a first byte such as 0xEC gives 0xC0 and may start the text.
        if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            continue; // never inside a character
        const std::string shorter = "..." + text.substr(start);
        if (dc.MeasureText(shorter).cx <= width)
            return shorter;
    }
    return text;
}

bool DriveSelected() {
    media::ChosenDrives& d = media::Drives();
    std::lock_guard lock(d.mutex); // the selected drive
    return !d.selectedDrive.empty();
}

} // namespace

// m_kind is worked out from m_outcome, so m_outcome must stay declared before it in the class.
// Both are fixed from here on: a drive selected or removed later does not change what the screen
// tells.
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
    screens::AddTitleBarButtons(m_titleBar, kTitleBar);
    m_actions.RemoveAll();
    m_actions.Attach(this, 2);
    if (m_kind == screens::FinishKind::Failed)
        m_actions.AddAt(kRetryId, kRetryPicture, UI_VISIBLE | UI_ENABLED, kActionX, kActionY, kActionW,
                        kActionH);
    if (m_kind == screens::FinishKind::CopiedToMedium)
        m_actions.AddAt(kSafeRemovalId, kRemovalPicture, UI_VISIBLE | UI_ENABLED, kActionX, kActionY,
                        kActionW, kActionH);
    m_actions.AddAt(kDoneId, kDonePicture, UI_VISIBLE | UI_ENABLED, kDoneX, kActionY, kDoneW, kActionH);
    // The buttons are new but the removal may already be running or done, since m_removal outlives
    // a hide; its state has to be applied again.
    ShowRemovalState();
    return 1;
}

// While the medium is being removed nothing leaves the screen by a button of its own; once it is
// removed, there is nothing left to remove.
void UI_FINI::ShowRemovalState() {
    const bool running = m_removal.Current() == screens::SafeRemoval::State::kRunning;
    // FindById gives a negative index when this kind has no such button. After a removal that
    // failed, the button is visible and enabled again, so the user can try once more.
    if (const int removal = m_actions.FindById(kSafeRemovalId); removal >= 0) {
        m_actions.SetFlags(removal, UI_ENABLED, !running);
        m_actions.SetFlags(removal, UI_VISIBLE, !m_removal.Removed());
    }
    if (const int done = m_actions.FindById(kDoneId); done >= 0)
        m_actions.SetFlags(done, UI_ENABLED, !running);
}

void UI_FINI::StartRemoval() {
    const std::string& root = m_outcome.mediumRoot;
    // The empty check must come first, because root[0] is taken as the drive letter: "E:" gives
    // 'E'. Start refuses while an eject runs, and then nothing changes.
    if (root.empty() || !m_removal.Start(root[0]))
        return;
    ShowRemovalState();
    Screen_Invalidate(nullptr);
}

// Only the widgets go; a running removal carries on.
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

// Places the text from the top down, each block starting where the one before ended. For a copied
// update the headline is at 322, the two explanation lines start at 352 and 373, and the removal
// lines follow at 394 + 6 = 400.
void UI_FINI::DrawTexts(XDC& dc) {
    const int top = m_kind == screens::FinishKind::PcOnly ? kHeadlineTopPcOnly : kHeadlineTopCopied;
    dc.SetFontHeight(kHeadlineFont);
    dc.SetTextColor(theme::kAlert);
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
    if (m_kind == screens::FinishKind::CopiedToMedium)
        DrawRemoval(dc, lineTop + kRemovalGap);
}

void UI_FINI::DrawRemoval(XDC& dc, int top) {
    dc.SetFontHeight(kRemovalFont);
    const screens::SafeRemoval::State state = m_removal.Current();
    const bool ended = state == screens::SafeRemoval::State::kEnded;
    // Plain ink before and during the removal; once it has ended, one colour for success and
    // another for anything else.
    dc.SetTextColor(!ended ? theme::kInk : m_removal.Removed() ? theme::kDone : theme::kAlert);
    for (const std::string& line : screens::SafeRemovalLines(state, m_removal.Outcome())) {
        dc.DrawText(line, -1, XRECT{kTextLeft, top, kTextRight, top + kRemovalLine}, XDT_VCENTER);
        top += kRemovalLine;
    }
}

// Which files did not make it, above the buttons.
void UI_FINI::DrawFailedFiles(XDC& dc, int top) {
    // Set before the lines are fitted, so that they are measured in the font they are drawn with.
    dc.SetFontHeight(kDetailFont);
    dc.SetTextColor(theme::kFileList);
    for (const std::string& line : screens::FailedFileLines(m_outcome.failedFiles, kFilesShown)) {
        // The width is 690 - 130 = 560. Cutting from the front also keeps the "외 N개" at the end of
        // the last line.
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
    dc.SetTextColor(theme::kWhite);
    for (const Placed& label : kLabels) {
        dc.DrawText(label.text, -1, label.rect, XDT_VCENTER);
    }
    std::string appVersion, mapVersion;
    {
        // The versions are copied under the lock and drawn after it is released, so painting does
        // not hold up whoever else needs the facts.
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the latest versions
        appVersion = f.latest.app;
        mapVersion = f.latest.map;
    }
    dc.SetTextColor(theme::kAccent);
    dc.DrawText(m_modelName, -1, XRECT{190, 230, 534, 250}, XDT_VCENTER);
    dc.DrawText(m_submodelName, -1, XRECT{190, 250, 534, 280}, XDT_VCENTER);
    dc.DrawText(appVersion, -1, XRECT{450, 230, 743, 250}, XDT_VCENTER);
    dc.DrawText(mapVersion, -1, XRECT{450, 256, 743, 276}, XDT_VCENTER);
}

// Static, because the view it closes is destroyed on the way. A second call finds no screen and
// does not redraw.
void UI_FINI::Close() {
    if (screens::ScreenSlot<UI_FINI>::Close()) {
        Screen_Invalidate(nullptr);
    }
}

int UI_FINI::OnEvent(int widgetId, int event, void* /*param*/) {
    if (event != UI_EVT_CLICK) {
        return 0;
    }
    // Closing reports the run as it ended.
    const auto close = [this] {
        const app::ResultReport report = app::ResultReportFor(m_outcome);
        screens::ExitWithReport(report.code, report.message.c_str());
    };
    // Home has its own case below, because this screen must be closed before going there.
    if (screens::HandleTitleBarClick(widgetId, kTitleBar, close)) {
        return 1;
    }
    switch (widgetId) {
    case kHomeId:
        Close();
        screens::GoHome();
        return 1;
    case kRetryId:
        // The same vehicle, and the medium still selected: the update screen takes it up again.
        Close();
        // Since the old view is gone, the retry's end creates a new one with its own outcome and
        // kind.
        screens::ShowScreen(screens::ScreenKind::Update);
        return 1;
    case kSafeRemovalId:
        StartRemoval();
        return 1;
    case kDoneId: {
        const app::ResultReport report = app::ResultReportFor(m_outcome);
        // The same report as for the title bar's exit; the false leaves out the question.
        screens::ExitWithReport(report.code, report.message.c_str(), false);
        return 1;
    }
    default:
        return 0;
    }
}

int UI_FINI::OnMouseDown(int x, int y, int /*buttons*/) {
    // The actions are asked only when the title bar did not take the press.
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
            // Only one container holds the pointer. Its release was no click, so the view still
            // exists and is redrawn.
            break;
        }
    }
    Screen_Invalidate(nullptr);
    return 0;
}

// A medium plugged in now has its records read at once, so that going home finds it known.
void UI_FINI::OnTick() {
    // Poll is called only while an eject runs, so the buttons are updated once, on the tick that
    // takes over the outcome.
    if (m_removal.Current() == screens::SafeRemoval::State::kRunning &&
        m_removal.Poll() == screens::SafeRemoval::State::kEnded)
        ShowRemovalState();
    m_watch.Tick();
    // Redrawn on every tick, which also brings the removal's closing lines onto the screen.
    Screen_Invalidate(nullptr);
}
