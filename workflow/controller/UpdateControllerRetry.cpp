// Failed transfers: the cause of the pause they leave, their automatic retries (resuming where the
// data ends, after 1, 2 and 4 s) and the box when the last retry has failed too.
#include "base/DebugLog.h"
#include "download/DownloadTypes.h"
#include "workflow/controller/ControllerText.h"
#include "workflow/controller/UpdateController.h"

#include <iterator>

namespace workflow {
namespace {

constexpr uint64_t kRetryDelaysMs[] = {1000, 2000, 4000};
constexpr int kRetries = static_cast<int>(std::size(kRetryDelaysMs));

} // namespace

// Batch worker: a transfer ended the batch. A broken connection, an error status or a time-out
// (DL_ERR_CONNECT) is retried; any other failure waits for the user, who has been told.
void UpdateController::OnDownloadError(int result) {
    switch (result) {
    case download::DL_ERR_PAUSED: // the user's pause
    case download::DL_ERR_STOPPED:
    case download::DL_ERR_HALTED:
        return;
    case download::DL_ERR_CONNECT:
        m_pauseCause.store(static_cast<int>(PauseCause::kRetrying));
        break;
    default:
        m_pauseCause.store(static_cast<int>(PauseCause::kFailed));
        break;
    }
    // Not every failure is reported as a pause first; the batch has ended either way.
    const int state = GetCurrentUpdateState();
    if (state == CURRENT_STATE_DOWNLOAD_START || state == CURRENT_STATE_DOWNLOAD_RESUME)
        OnPaused();
}

// UI thread, every tick: once the failed batch has ended, the next retry is timed; when its time
// has come, the download resumes as the main button would resume it.
void UpdateController::TickRetry() {
    if (GetCurrentUpdateState() != CURRENT_STATE_DOWNLOAD_PAUSE ||
        m_pauseCause.load() != static_cast<int>(PauseCause::kRetrying) || Quitting())
        return;
    if (m_services.batchEnded && !m_services.batchEnded())
        return;
    const uint64_t at = m_retryAt.load();
    if (at != 0) {
        if (Now() >= at)
            RetryNow();
        return;
    }
    const int spent = m_retries.load();
    if (spent >= kRetries) {
        GiveUpRetrying();
        return;
    }
    base::LogBoth("[UpdateController] the transfer failed; retry %d of %d in %d s", spent + 1, kRetries,
                  static_cast<int>(kRetryDelaysMs[spent] / 1000));
    m_retryAt.store(Now() + kRetryDelaysMs[spent]);
}

void UpdateController::RetryNow() {
    m_retryAt.store(0);
    base::LogBoth("[UpdateController] retry %d of %d: the download resumes", m_retries.fetch_add(1) + 1,
                  kRetries);
    OnDownloadProgress(download::DL_EVT_RESUMED, 0, 0, nullptr);
    onDownloadStart();
}

void UpdateController::GiveUpRetrying() {
    base::LogBoth("[UpdateController] the transfer failed after %d retries; the user resumes", kRetries);
    m_pauseCause.store(static_cast<int>(PauseCause::kFailed));
    m_retries.store(0);
    ShowResumeFace(true);
    m_busyPopup.store(true);
    Popup(kTextConnectionFailed, kTitleProgram, PopupKind::kOk);
    m_busyPopup.store(false);
}

// The start picture with the word that says what it does now: resume.
void UpdateController::ShowResumeFace(bool enabled) {
    if (m_ui.showStartFace)
        m_ui.showStartFace(enabled);
    if (m_ui.setMainButtonText)
        m_ui.setMainButtonText(kTextResume);
}

} // namespace workflow
