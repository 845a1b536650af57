// The controller's state, the pending slot, the main button and the views of its counters.
#include "workflow/controller/UpdateController.h"

#include "app/AppState.h"
#include "base/DebugLog.h"
#include "download/DownloadTypes.h"
#include "service/UpdateFacts.h"
#include "workflow/controller/ControllerText.h"

#include <mutex>
#include <utility>

namespace workflow {
namespace {

// A download from which no data came for this long stands still (the busy animation stops).
constexpr uint64_t kStillAfterMs = 2000;

} // namespace

UpdateController::UpdateController(UpdateUiHooks ui, UpdateServices services)
    : m_ui(std::move(ui)), m_services(std::move(services)) {}

void UpdateController::SetCurrentUpdateState(int state) {
    m_state.store(state);
    if (const char* line = UpdateStateLogLine(state))
        base::LogBoth("%s", line);
    if (m_ui.stateChanged)
        m_ui.stateChanged(state);
}

void UpdateController::AsyncChangeCurrentUpdateState(int state) {
    m_pending.store(state);
    base::TimedLog("AsyncChangeCurrentUpdateState() ... %d", state);
    UI_DebugLog("DoChangeCurrentUpdateState() ... %d", state);
}

void UpdateController::DoChangeCurrentUpdateState() {
    const int state = m_pending.exchange(-1);
    base::LogBoth("DoChangeCurrentUpdateState()");
    switch (state) {
    case CURRENT_STATE_DOWNLOAD_END:
        onDownloadEnd();
        break;
    case CURRENT_STATE_FORMAT_END:
        onFormatEnd();
        break;
    case CURRENT_STATE_COPY_END:
        onCopyEnd();
        break;
    case CURRENT_STATE_COPY_FINISH:
        onCopyFinish();
        break;
    case CURRENT_STATE_CLEAR_END:
        onSDCardDropEnd();
        break;
    default:
        break;
    }
}

void UpdateController::OnTick() {
    m_step.Poll();
    if (m_pending.load() != -1)
        DoChangeCurrentUpdateState();
    TickRetry();
    // The end of a batch is reported from inside the worker; its question and the next phase run
    // here, once, after the worker is gone (so a new batch can start from the answer).
    if (m_batchDone.load() && (!m_services.batchEnded || m_services.batchEnded())) {
        m_batchDone.store(false);
        OnBatchDone();
    }
}

int UpdateController::MainButtonClicked() {
    if (Busy())
        return 0; // the step's wait popup stands over the screen
    if (GetCurrentUpdateState() == CURRENT_STATE_READY) {
        TakeMedium(); // the run starts on the medium chosen now
        // The versions could not be had when the screen opened: the server is asked once more.
        if (!m_prepared) {
            return RunPrepare([this](int result) {
                if (result == 1)
                    return ContinueMainButton();
                if (Quitting())
                    return 0;
                RecordFailure(app::FailureReason::kLatestUnavailable);
                Popup(kTextLatestUnavailable, kTitleError, PopupKind::kOk);
                return 0;
            });
        }
    }
    return ContinueMainButton();
}

int UpdateController::ContinueMainButton() {
    if (HasMedium() && m_services.isMediumCurrent && m_services.isMediumCurrent()) {
        Popup(kTextAlreadyCurrent, kTitleMediumUpdate, PopupKind::kOk);
        if (!Quitting() && m_ui.endProgramUpToDate)
            m_ui.endProgramUpToDate();
        return 0;
    }
    const int result = OnMainButton();
    if (result != 0 && !Quitting()) {
        if (m_ui.setHomeVisible)
            m_ui.setHomeVisible(false);
        if (m_ui.setSetupControlsEnabled)
            m_ui.setSetupControlsEnabled(false);
    }
    return result;
}

int UpdateController::OnMainButton() {
    switch (GetCurrentUpdateState()) {
    case CURRENT_STATE_READY:
        // Preparing the medium that holds the download folder would destroy what is to be copied.
        if (HasMedium() && m_services.probes.holdsDownloadFolder &&
            m_services.probes.holdsDownloadFolder(m_medium)) {
            Popup(kTextDownloadFolderOnMedium, kTitleProgram, PopupKind::kOk);
            RecordFailure(app::FailureReason::kDownloadFolderOnMedium);
            return 0;
        }
        if (HasMedium() && m_formatChosen && !AskFormat()) {
            if (!Quitting() && m_ui.setSetupControlsEnabled)
                m_ui.setSetupControlsEnabled(true);
            return 0;
        }
        m_runFormat = HasMedium() && m_formatChosen;
        m_result = {};
        // A new run: an earlier run's end is no longer what happened, and a window closed before
        // this one ends must not be reported as finished by the earlier run's end time.
        app::ClearUpdateOutcome();
        {
            service::UpdateFacts& f = service::Facts();
            std::lock_guard lock(f.mutex); // the update end time
            f.updateEndTime.clear();
        }
        return onGetModelInfoStart();
    case CURRENT_STATE_DOWNLOAD_START:
    case CURRENT_STATE_DOWNLOAD_RESUME:
        OnDownloadProgress(download::DL_EVT_PAUSED, 0, 0, nullptr);
        return 1;
    case CURRENT_STATE_DOWNLOAD_PAUSE:
        m_retries.store(0); // the user's own resume: a later failure gets its retries again
        OnDownloadProgress(download::DL_EVT_RESUMED, 0, 0, nullptr);
        return onDownloadStart();
    case CURRENT_STATE_DOWNLOAD_END:
        onDownloadEnd();
        return 1;
    case CURRENT_STATE_FILEINFO_END:
        return onGetModelInfoEnd();
    default:
        return 1;
    }
}

int UpdateController::PrepareUpdate() {
    TakeMedium();
    return AfterPrepare(m_services.prepareUpdate ? m_services.prepareUpdate() : 0);
}

void UpdateController::BeginPrepare() {
    if (Busy())
        return;
    TakeMedium();
    RunPrepare([](int result) { return result; });
}

// The latest versions asked on the step behind the wait popup; then(result) goes on from there.
int UpdateController::RunPrepare(const std::function<int(int)>& then) {
    OpenWait(kTextLatest1, kTextLatest2, true);
    return m_step.Run(
        m_services.prepareUpdate ? m_services.prepareUpdate : [] { return 0; },
        [this, then](int result) { return then(AfterPrepare(result)); });
}

// The latest versions are known (or not): a medium that holds them already is told at once.
int UpdateController::AfterPrepare(int result) {
    if (Quitting())
        return 0;
    if (m_ui.isWaitOpen && m_ui.isWaitOpen())
        Call(m_ui.closeWait);
    m_prepared = result == 1;
    RefreshUpToDate();
    Call(m_ui.paintNow);
    return result;
}

void UpdateController::RefreshUpToDate() {
    const bool current =
        m_prepared && HasMedium() && m_services.isMediumCurrent && m_services.isMediumCurrent();
    if (current && !m_upToDate.load())
        base::LogBoth("[UpdateController] the medium already holds the latest versions");
    m_upToDate.store(current);
    app::App().upToDate.store(current ? 1 : 0); // the exits report it
}

void UpdateController::OpenWait(const std::string& line1, const std::string& line2, bool server) {
    if (server && m_ui.openServerWait)
        m_ui.openServerWait(line1, line2);
    else if (m_ui.openWait)
        m_ui.openWait(line1, line2);
}

bool UpdateController::HasFreeSpace(const std::string& path, uint64_t bytes) const {
    return m_services.hasFreeSpace && m_services.hasFreeSpace(path, bytes);
}

void UpdateController::ResetCounters() {
    m_bytesReceived.store(0);
    m_filesDone.store(0);
}

void UpdateController::SetTotals() {
    const ListTotals t = m_services.listTotals ? m_services.listTotals() : ListTotals{};
    m_totalBytes.store(t.totalBytes);
    m_fileCount.store(t.fileCount);
    m_needCount.store(t.needCount);
    m_presentBytes.store(t.presentBytes);
    m_presentCount.store(t.presentCount);
    m_partialBytes.store(t.partialBytes);
}

uint64_t UpdateController::DoneBytes() const {
    const uint64_t received = m_bytesReceived.load();
    return (received == 0 ? m_partialBytes.load() : received) + m_presentBytes.load();
}

void UpdateController::StopWork() {
    m_step.Stop();
    m_pauseCause.store(static_cast<int>(PauseCause::kUser)); // no retry after the screen has gone
    m_retryAt.store(0);
    if (m_services.stopDownload)
        m_services.stopDownload();
    if (m_services.stopAllWorkers)
        m_services.stopAllWorkers();
}

ProgressView UpdateController::View() const {
    ProgressView v;
    v.state = m_state.load();
    v.busyPopup = m_busyPopup.load();
    v.hasMedium = HasMedium();
    v.totalBytes = m_totalBytes.load();
    v.fileCount = m_fileCount.load();
    v.bytesDone = DoneBytes();
    v.filesDone = m_filesDone.load() + m_presentCount.load();
    v.fileTotal = m_fileTotal.load();
    v.fileBytes = m_holdFileBytes.load() ? m_heldFileBytes.load() : m_fileBytes.load();
    v.speedText = m_sampler.Text();
    v.copiedBytes = m_copiedBytes.load();
    v.filesCopied = m_filesCopied.load();
    v.copyFileSize = m_copyFileSize.load();
    v.copyFileBytes = m_copyFileBytes.load();
    v.pause = static_cast<PauseCause>(m_pauseCause.load());
    const uint64_t now = Now(), retryAt = m_retryAt.load();
    if (v.pause == PauseCause::kRetrying) {
        v.retry = m_retries.load() + 1;
        v.retryInSeconds = retryAt > now ? static_cast<int>((retryAt - now + 999) / 1000) : 0;
    }
    const bool downloading =
        v.state == CURRENT_STATE_DOWNLOAD_START || v.state == CURRENT_STATE_DOWNLOAD_RESUME;
    v.moving =
        v.state == CURRENT_STATE_COPY_START || (downloading && now < m_lastDataTick.load() + kStillAfterMs);
    v.upToDate = m_upToDate.load();
    v.verifying = m_verifying.load();
    v.verifiedBytes = m_verifiedBytes.load();
    std::lock_guard lock(m_textMutex);
    v.fileName = m_fileName;
    v.copyFileName = m_copyFileName;
    return v;
}

std::vector<std::string> UpdateController::FailedFiles() const {
    std::lock_guard lock(m_textMutex);
    return m_failed;
}

bool UpdateController::Popup(const std::string& text, const std::string& title, PopupKind kind) {
    const bool yes = m_ui.popup ? m_ui.popup(text, title, kind) : kind == PopupKind::kOk;
    // A box closed by the program ending answers nothing.
    return yes && !Quitting();
}

bool UpdateController::Quitting() const {
    return m_services.quitting && m_services.quitting();
}

void UpdateController::ShowRetry(int state) {
    if (Quitting())
        return;
    if (m_ui.showStartFace)
        m_ui.showStartFace(true);
    if (m_ui.setMainButtonText)
        m_ui.setMainButtonText(kTextRetry);
    if (m_ui.setMainButtonEnabled)
        m_ui.setMainButtonEnabled(true);
    SetCurrentUpdateState(state);
}

uint64_t UpdateController::Now() const {
    return m_services.tickMs ? m_services.tickMs() : 0;
}

void UpdateController::Call(const std::function<void()>& hook) const {
    if (hook)
        hook();
}

} // namespace workflow
