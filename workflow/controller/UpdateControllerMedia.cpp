// The controller's medium phases: formatting or clearing the medium, copying onto it, the
// hand-over to the finish screen, and the copy worker's reports.
#include "base/DebugLog.h"
#include "media/ChosenDrives.h"
#include "media/InstallWorker.h"
#include "service/UpdateFacts.h"
#include "workflow/controller/ControllerText.h"
#include "workflow/controller/ProgressText.h"
#include "workflow/controller/UpdateController.h"
#include "workflow/medium/MediumOutcome.h"
#include "workflow/medium/MediumPhase.h"

#include <cstdio>

namespace workflow {
namespace {

std::string WithDriveLetter(const char* format, const std::string& root) {
    char text[256];
    std::snprintf(text, sizeof text, format, root.empty() ? '?' : root[0]);
    return text;
}

const char* ClearFailureText(media::ClearResult result) {
    switch (result) {
    case media::ClearResult::kNotEnoughSpace:
        return kTextMediumFullAfterClear;
    case media::ClearResult::kMediumChanged:
        return kTextMediumChanged;
    case media::ClearResult::kMediumBusy:
        return media::kMediumBusyText;
    case media::ClearResult::kNotCleared:
        return kTextClearFailed;
    case media::ClearResult::kNoFreeSpaceInfo:
    case media::ClearResult::kNotRun: // no outcome at all: the clearing never reported
    case media::ClearResult::kDone:
        break;
    }
    return kTextMediumUnreadable;
}

} // namespace

// The medium phase's job for this run's medium, as far as the controller knows it (the copy's list
// and source are the services').
MediumJob UpdateController::JobFor(Preparation preparation) const {
    MediumJob job;
    job.medium = m_medium;
    job.preparation = preparation;
    job.bytes = m_totalBytes.load();
    return job;
}

// A medium that must not be prepared: the user is told why, and the run ends on the finish screen,
// except for the download folder on the medium, which the user can move before a retry.
void UpdateController::RefuseMedium(app::FailureReason reason) {
    if (reason == app::FailureReason::kDownloadFolderOnMedium) {
        Popup(kTextDownloadFolderOnMedium, kTitleProgram, PopupKind::kOk);
        RecordFailure(reason);
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
        return;
    }
    std::string text = RefusalText(reason);
    if (reason == app::FailureReason::kMediumTooSmall) // how much is missing, in numbers
        text += "\n\n" + RoomText(m_totalBytes.load(), m_medium.totalBytes);
    m_busyPopup.store(true);
    Popup(text, kTitleProgram, PopupKind::kOk);
    m_busyPopup.store(false);
    if (Quitting())
        return;
    ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    FinishFailed(reason);
}

void UpdateController::onFormatStart() {
    base::LogBoth("onFormatStart()");
    if (!HasMedium()) {
        onCopyFinish();
        return;
    }
    if (GetCurrentUpdateState() != CURRENT_STATE_DOWNLOAD_END) {
        ShowRetry(CURRENT_STATE_READY);
        return;
    }
    if (const app::FailureReason why =
            RefusalBeforePreparing(JobFor(Preparation::kFormat), m_services.probes);
        why != app::FailureReason::kNone) {
        RefuseMedium(why);
        return;
    }
    // The answer must be for this medium, given since the drives last changed.
    if (!FormatConsented() && !AskFormat()) {
        base::LogBoth("onFormatStart() : the format was not confirmed for %s", m_medium.root.c_str());
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
        return;
    }
    base::LogBoth("다운로드가 완료된 상태. 포맷 시작.");
    SetCurrentUpdateState(CURRENT_STATE_FORMAT_START);
    if (m_ui.openWait)
        m_ui.openWait(WithDriveLetter(kFormatFormatting, m_medium.root), "");
    if (!m_services.startFormat || !m_services.startFormat(m_medium)) {
        base::LogBoth("onFormatStart() : the format did not start");
        if (m_ui.closeWait)
            m_ui.closeWait();
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
        return;
    }
    if (m_ui.setCloseEnabled)
        m_ui.setCloseEnabled(false);
}

void UpdateController::onFormatEnd() {
    base::LogBoth("onFormatEnd()");
    const media::FormatOutcome outcome = TakeOutcome<media::FormatOutcome>().value_or(media::FormatOutcome{});
    if (m_ui.closeWait)
        m_ui.closeWait();
    Call(m_ui.paintNow);
    SetCurrentUpdateState(CURRENT_STATE_FORMAT_END);
    // The program may be closed again once the format has ended.
    if (m_ui.setCloseEnabled)
        m_ui.setCloseEnabled(true);
    if (outcome.formatted) {
        m_formatConsent.reset(); // one answer, one format
        // The new file system is the medium now, wherever the system mounted it.
        m_medium = outcome.medium;
        base::LogBoth("[UpdateController] medium after the format: %s", media::MediumName(m_medium).c_str());
        onCopyStart();
        return;
    }
    m_busyPopup.store(true);
    if (outcome.mediumChanged)
        Popup(kTextMediumChanged, kTitleProgram, PopupKind::kOk);
    else
        Popup(kTextFormatFailed, kTitleFormatShort, PopupKind::kOk);
    m_busyPopup.store(false);
    if (Quitting())
        return;
    ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    // The medium stays selected: the finish screen offers the retry.
    FinishFailed(ReasonOf(outcome));
}

void UpdateController::onSDCardDropStart() {
    base::LogBoth("onSDCardDropStart()");
    if (!HasMedium()) {
        onCopyFinish();
        return;
    }
    // The room is measured through the old update's folders on the medium: off the UI thread.
    m_step.Run(
        [probes = m_services.probes, job = JobFor(Preparation::kClear)] {
            return static_cast<int>(RefusalBeforePreparing(job, probes));
        },
        [this](int refusal) {
            ClearUnlessRefused(static_cast<app::FailureReason>(refusal));
            return 1;
        });
}

void UpdateController::ClearUnlessRefused(app::FailureReason refusal) {
    if (Quitting())
        return;
    if (refusal != app::FailureReason::kNone) {
        RefuseMedium(refusal);
        return;
    }
    SetCurrentUpdateState(CURRENT_STATE_CLEAR_START);
    if (m_ui.openWait)
        m_ui.openWait(WithDriveLetter(kFormatClearing, m_medium.root), "");
    if (!m_services.startClear || !m_services.startClear(m_medium, m_totalBytes.load())) {
        base::LogBoth("onSDCardDropStart() : the clearing did not start");
        if (m_ui.closeWait)
            m_ui.closeWait();
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    }
}

void UpdateController::onSDCardDropEnd() {
    base::LogBoth("onSDCardDropEnd()");
    const media::ClearOutcome outcome = TakeOutcome<media::ClearOutcome>().value_or(media::ClearOutcome{});
    if (m_ui.closeWait)
        m_ui.closeWait();
    Call(m_ui.paintNow);
    if (outcome.result == media::ClearResult::kDone) {
        SetCurrentUpdateState(CURRENT_STATE_CLEAR_END);
        onCopyStart();
        return;
    }
    m_busyPopup.store(true);
    Popup(ClearFailureText(outcome.result),
          outcome.result == media::ClearResult::kMediumChanged ? kTitleProgram : "", PopupKind::kOk);
    m_busyPopup.store(false);
    if (Quitting())
        return;
    ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    if (outcome.result == media::ClearResult::kMediumChanged) {
        FinishFailed(ReasonOf(outcome.result));
        return;
    }
    // The screen stays: the main button retries once the medium is seen to.
    RecordFailure(ReasonOf(outcome.result));
}

void UpdateController::onCopyStart() {
    base::LogBoth("onCopyStart()");
    SetCurrentUpdateState(CURRENT_STATE_COPY_START);
    m_copiedBytes.store(0);
    m_filesCopied.store(0);
    m_copyFileSize.store(0);
    m_copyFileBytes.store(0);
    m_copyLastPos.store(0);
    m_verifying.store(false);
    m_verifiedBytes.store(0);
    const std::string source = m_services.location ? m_services.location().vehicleFolder : std::string();
    {
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex); // the install drive
        if (d.installDrive.empty())
            d.installDrive = m_medium.root;
    }
    if (!m_services.startInstall || !m_services.startInstall(source, m_medium)) {
        // A previous copy still runs: two copies onto one medium never run together.
        base::LogBoth("onCopyStart() : the copy did not start");
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    }
}

void UpdateController::onCopyEnd() {
    base::LogBoth("onCopyEnd()");
    if (m_ui.isWaitOpen && m_ui.isWaitOpen() && m_ui.closeWait)
        m_ui.closeWait();
    SetCurrentUpdateState(CURRENT_STATE_COPY_END);
}

// The end of every run: the copy's outcome (when a copy ran) decides between success and failure;
// a failure recorded before stands; without a medium the download alone was the update.
void UpdateController::onCopyFinish() {
    base::LogBoth("onCopyFinish()");
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the update end time
        f.updateEndTime = m_services.timeStamp ? m_services.timeStamp() : std::string();
    }
    if (const std::optional<media::InstallOutcome> copy = TakeOutcome<media::InstallOutcome>()) {
        SettleCopy(*copy);
    } else if (!m_result.Failed()) {
        m_result = {};
        m_result.kind = HasMedium() ? app::OutcomeKind::kFailed : app::OutcomeKind::kDownloadedOnly;
        m_result.reason = HasMedium() ? app::FailureReason::kCopyIncomplete : app::FailureReason::kNone;
        m_result.listed = m_fileCount.load();
        m_result.good = HasMedium() ? 0 : m_result.listed;
        m_result.mediumRoot = m_medium.root;
    }
    app::SetUpdateOutcome(m_result);
    if (m_result.kind == app::OutcomeKind::kCopied) {
        Popup(kTextCopyComplete, kTitleProgram, PopupKind::kOk);
        if (Quitting())
            return;
        SetCurrentUpdateState(CURRENT_STATE_COPY_FINISH);
    }
    Call(m_ui.showFinish);
}

void UpdateController::SettleCopy(const media::InstallOutcome& copy) {
    m_result = OutcomeOfCopy(copy, m_medium.root);
    if (m_result.Succeeded())
        return;
    base::LogBoth("onCopyFinish() : %d of %d files on the medium%s", copy.good, copy.listed,
                  copy.recordsWritten ? "" : "; no version records");
}

void UpdateController::OnCopyProgress(int event, uint32_t low, uint32_t high, const char* text) {
    m_lastEvent.store(event);
    const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
    const std::string path = text ? text : "";
    switch (event) {
    case media::CP_EVT_ALL_DONE:
        base::LogBoth("업데이트 완료.");
        break;
    case media::CP_EVT_FILE_BEGIN: {
        std::lock_guard lock(m_textMutex);
        m_copyFileName = BaseNameOf(path);
        break;
    }
    case media::CP_EVT_FILE_DONE:
        if (low == 0) {
            base::LogBoth("%s 복사실패.", path.c_str());
        } else {
            base::LogBoth("%s 복사완료.", path.c_str());
            m_filesCopied.fetch_add(1);
        }
        m_copyLastPos.store(0);
        break;
    case media::CP_EVT_BYTES: {
        const uint64_t last = m_copyLastPos.exchange(value);
        if (value > last)
            m_copiedBytes.fetch_add(value - last);
        m_copyFileBytes.store(value);
        break;
    }
    case media::CP_EVT_FILE_SIZE:
        m_copyFileSize.store(value);
        m_copyFileBytes.store(0);
        m_copyLastPos.store(0);
        break;
    case media::CP_EVT_VERIFY_START: // the phase has its own time estimate
        base::LogBoth("검증 시작: %u 파일", low);
        m_sampler.Reset();
        m_verifiedBytes.store(0);
        m_verifying.store(true);
        break;
    case media::CP_EVT_VERIFY_BYTES:
        m_verifiedBytes.store(value);
        m_sampler.Sample(m_services.tickMs ? m_services.tickMs() : 0, value, m_totalBytes.load());
        break;
    case media::CP_EVT_VERIFY_FAILED:
        base::LogBoth("%s 검증실패.", path.c_str());
        break;
    default:
        break;
    }
}

} // namespace workflow
