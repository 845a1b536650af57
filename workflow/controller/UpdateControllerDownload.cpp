// The controller's file-list and download phases and its handling of the batch's reports.
#include "base/DebugLog.h"
#include "download/DownloadTypes.h"
#include "workflow/controller/ControllerText.h"
#include "workflow/controller/ProgressText.h"
#include "workflow/controller/UpdateController.h"

#include <memory>

namespace workflow {

int UpdateController::onGetModelInfoStart() {
    base::LogBoth("onGetModelInfoStart()");
    SetCurrentUpdateState(CURRENT_STATE_FILEINFO_START);
    OpenWait(kTextFileInfo1, kTextFileInfo2, true);
    // Once the lists give the update's size, a medium that cannot take it is told before anything
    // is downloaded (its room is measured through the old update's folders: on the worker too).
    MediumJob job = JobFor(m_runFormat ? Preparation::kFormat : Preparation::kClear);
    return m_step.Run(
        [fetch = m_services.fetchFileLists, totals = m_services.listTotals, probes = m_services.probes,
         job]() mutable {
            const int result = fetch ? fetch() : -1;
            if (result < 0 || job.medium.Empty() || !totals)
                return result;
            job.bytes = totals().totalBytes;
            return HasRoomFor(job, probes) ? result : kNoRoomOnMedium;
        },
        [this](int result) { return AfterFileLists(result); });
}

int UpdateController::AfterFileLists(int result) {
    // The fetch waits between attempts and may show a box: the window may have closed meanwhile.
    if (Quitting())
        return 0;
    Call(m_ui.closeWait);
    Call(m_ui.paintNow);
    if (result == -1) { // told already; the run failed all the same, and is reported so
        SetCurrentUpdateState(CURRENT_STATE_READY);
        RecordFailure(app::FailureReason::kListUnusable);
        ReopenSetup();
        return 0;
    }
    SetTotals();
    if (result == kNoRoomOnMedium) {
        SetCurrentUpdateState(CURRENT_STATE_FILEINFO_END);
        RefuseMedium(app::FailureReason::kMediumTooSmall);
        return 0;
    }
    return onGetModelInfoEnd();
}

// Back to a screen the user can start from.
void UpdateController::ReopenSetup() {
    if (m_ui.showStartFace)
        m_ui.showStartFace(true);
    if (m_ui.setSetupControlsEnabled)
        m_ui.setSetupControlsEnabled(true);
    if (m_ui.setHomeVisible)
        m_ui.setHomeVisible(true);
}

int UpdateController::onGetModelInfoEnd() {
    base::LogBoth("onGetModelInfoEnd()");
    SetCurrentUpdateState(CURRENT_STATE_FILEINFO_END);
    return onDownloadStart();
}

int UpdateController::onDownloadStart() {
    base::LogBoth("onDownloadStart()");
    if (m_needCount.load() == 0) {
        SetTotals();
        onDownloadEnd();
        return 1;
    }
    const bool resuming = m_lastEvent.load() == download::DL_EVT_RESUMED;
    const std::string folder = m_services.location ? m_services.location().folder : std::string();
    if (!resuming && !HasFreeSpace(folder, m_totalBytes.load())) {
        Popup(kTextLocalDiskFull, "", PopupKind::kOk);
        if (!Quitting())
            SetCurrentUpdateState(CURRENT_STATE_READY);
        return 0;
    }
    // On resume the disk must still take what is left to download.
    const uint64_t total = m_totalBytes.load(), done = DoneBytes();
    if (resuming && !HasFreeSpace(folder, total > done ? total - done : 0)) {
        Popup(kTextLocalDiskFull, "", PopupKind::kOk);
        if (Quitting())
            return 0;
        SetCurrentUpdateState(CURRENT_STATE_DOWNLOAD_PAUSE);
        ShowResumeFace(true);
        return 1;
    }
    // A resumed batch reports again what the paused one had reported (see OnBytes, OnFileDone);
    // only a first start begins the counting afresh.
    if (!resuming) {
        m_bytesReceived.store(0);
        m_hasSnapshot.store(false);
        m_filesDone.store(0);
        m_countAtPause.store(0);
    }
    m_sumSincePause.store(0);
    m_doneSincePause.store(0);
    m_sampler.Reset();
    SetTotals();
    m_lastDataTick.store(Now()); // a download that starts is not standing still yet
    SetCurrentUpdateState(GetCurrentUpdateState() == CURRENT_STATE_DOWNLOAD_PAUSE
                              ? CURRENT_STATE_DOWNLOAD_RESUME
                              : CURRENT_STATE_DOWNLOAD_START);
    if (m_ui.showPauseFace)
        m_ui.showPauseFace(true);
    const int last = m_lastEvent.load();
    if (last != 0 && last != download::DL_EVT_RESUMED) {
        SetCurrentUpdateState(CURRENT_STATE_READY);
        return 0;
    }
    if (!m_services.startDownload || !m_services.startDownload()) {
        // A batch that has not yet ended refuses the start; the user can try again from the pause.
        base::LogBoth("onDownloadStart() : the download batch did not start");
        SetCurrentUpdateState(CURRENT_STATE_DOWNLOAD_PAUSE);
        m_lastEvent.store(download::DL_EVT_PAUSED);
        ShowResumeFace(true);
    }
    return 1;
}

void UpdateController::onDownloadEnd() {
    base::LogBoth("onDownloadEnd()");
    SetCurrentUpdateState(CURRENT_STATE_DOWNLOAD_END);
    Call(m_ui.paintNow);
    if (m_ui.setMainButtonEnabled)
        m_ui.setMainButtonEnabled(false);
    m_fileTotal.store(0);
    m_fileBytes.store(0);
    m_holdFileBytes.store(false);
    {
        std::lock_guard lock(m_textMutex);
        m_fileName.clear();
    }
    m_sampler.Reset();
    // Every listed file is looked at: off the UI thread.
    auto missing = std::make_shared<std::vector<std::string>>();
    m_step.Run(
        [incomplete = m_services.incompleteFiles, missing] {
            if (incomplete)
                *missing = incomplete();
            return 0;
        },
        [this, missing](int) {
            AfterDownloadChecked(std::move(*missing));
            return 1;
        });
}

void UpdateController::AfterDownloadChecked(std::vector<std::string> missing) {
    if (Quitting())
        return;
    // Nothing is prepared or copied while a listed file is missing or bad: the run ends as a
    // failure that names them, and a retry downloads only those.
    std::vector<std::string> incomplete = IncompleteDownloads(std::move(missing));
    if (!incomplete.empty()) {
        base::LogBoth("onDownloadEnd() : %d listed files missing or bad; the medium is left alone",
                      static_cast<int>(incomplete.size()));
        FinishFailed(app::FailureReason::kDownloadIncomplete, std::move(incomplete));
        return;
    }
    if (HasMedium()) {
        if (m_runFormat)
            onFormatStart();
        else
            onSDCardDropStart();
        return;
    }
    onCopyFinish(); // the download to the PC only
}

void UpdateController::OnDownloadProgress(int event, uint32_t low, uint32_t high, const char* text) {
    m_lastEvent.store(event);
    const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
    switch (event) {
    case download::DL_EVT_BATCH_DONE:
        m_batchDone.store(true);
        break;
    case download::DL_EVT_ERROR:
        OnDownloadError(static_cast<int>(low));
        break;
    case download::DL_EVT_TOTAL:
        // The file the batch turns to: its name and bytes go with its size, also before (or
        // without) its first chunk.
        m_fileTotal.store(value);
        m_fileBytes.store(0);
        SetFileName(text);
        break;
    case download::DL_EVT_BYTES:
        OnBytes(value);
        break;
    case download::DL_EVT_FILE_BEGIN:
        // Sent for each chunk written: data is moving, and a failure after it is a new one.
        SetFileName(text);
        m_fileBytes.store(value);
        m_lastDataTick.store(Now());
        m_retries.store(0);
        break;
    case download::DL_EVT_PAUSED:
        OnPaused();
        break;
    case download::DL_EVT_RESUMED:
        OnResumed();
        break;
    case download::DL_EVT_FILE_SIZE:
        m_fileBytes.store(value);
        break;
    case download::DL_EVT_FILE_DONE:
        OnFileDone(static_cast<int>(low), text);
        break;
    default:
        break;
    }
}

void UpdateController::OnBytes(uint64_t value) {
    if (m_hasSnapshot.load()) {
        const uint64_t sum = m_sumSincePause.fetch_add(value) + value;
        if (sum >= m_snapshot.load()) {
            m_bytesReceived.store(sum);
            m_hasSnapshot.store(false);
        }
    } else {
        m_bytesReceived.fetch_add(value);
    }
    const uint64_t tick = m_services.tickMs ? m_services.tickMs() : 0;
    m_sampler.Sample(tick, DoneBytes(), m_totalBytes.load());
}

void UpdateController::OnPaused() {
    ShowResumeFace(false);
    if (m_ui.setHomeVisible)
        m_ui.setHomeVisible(false);
    if (m_ui.setCheckBoxEnabled)
        m_ui.setCheckBoxEnabled(false);
    if (m_services.pauseDownload)
        m_services.pauseDownload();
    SetCurrentUpdateState(CURRENT_STATE_DOWNLOAD_PAUSE);
    // The bytes received, not the bytes done: the next batch's reports cover only what the batch
    // handles, and a snapshot they could never reach would freeze the progress.
    m_snapshot.store(m_bytesReceived.load());
    m_hasSnapshot.store(m_bytesReceived.load() > 0);
    m_heldFileBytes.store(m_fileBytes.load());
    m_holdFileBytes.store(true);
    m_countAtPause.store(m_filesDone.load());
    m_sumSincePause.store(0);
    m_doneSincePause.store(0);
}

void UpdateController::OnResumed() {
    if (m_ui.showPauseFace)
        m_ui.showPauseFace(true);
    m_holdFileBytes.store(false);
    m_pauseCause.store(static_cast<int>(PauseCause::kUser));
    m_retryAt.store(0);
}

void UpdateController::OnBatchStoppedPaused(int enabled) {
    ShowResumeFace(enabled != 0);
}

void UpdateController::OnFileDone(int result, const char* text) {
    const std::string path = text ? text : "";
    switch (result) {
    case 0:
    case download::DL_FILE_DONE_PAUSED:
        // Files finished before the last pause are reported again by the resumed batch.
        if (m_doneSincePause.fetch_add(1) + 1 > m_countAtPause.load())
            m_filesDone.fetch_add(1);
        break;
    case download::DL_ERR_CRC:
    case download::DL_ERR_SIZE: {
        {
            std::lock_guard lock(m_textMutex);
            m_failed.push_back(path);
        }
        base::LogBoth(result == download::DL_ERR_CRC ? "%s 파일의 Crc 값이 다릅니다."
                                                     : "%s 파일의 크기가 다릅니다.",
                      path.c_str());
        break;
    }
    case download::DL_ERR_NOT_FOUND: { // the others go on; the retry asks for it again
        {
            std::lock_guard lock(m_textMutex);
            m_failed.push_back(path);
        }
        base::LogBoth("%s 파일이 서버에 없습니다.", path.c_str());
        break;
    }
    case download::DL_ERR_REFUSED:
        // Not offered for a retry (the list names it so again) and never copied: the medium
        // stays without records and the copy reports the file as failed.
        base::LogBoth("%s : 서버 목록의 경로 또는 크기를 쓸 수 없는 파일입니다.", path.c_str());
        break;
    default:
        break;
    }
}

void UpdateController::SetFileName(const char* text) {
    std::lock_guard lock(m_textMutex);
    m_fileName = BaseNameOf(text ? text : "");
}

void UpdateController::OnBatchDone() {
    const std::vector<std::string> failed = FailedFiles();
    const bool retry = !failed.empty() && Popup(kTextRetryFailed, kTitleDownloadFailed, PopupKind::kYesNo);
    if (Quitting())
        return; // closed during the question: neither a retry nor the medium phase
    if (!retry) {
        onDownloadEnd();
        return;
    }
    for (const std::string& path : failed) {
        if (m_services.deleteFileIfExists)
            m_services.deleteFileIfExists(path);
    }
    {
        std::lock_guard lock(m_textMutex);
        m_failed.clear();
    }
    m_lastEvent.store(0);
    SetCurrentUpdateState(CURRENT_STATE_READY);
    Call(m_ui.paintNow);
    onGetModelInfoStart(); // lists that cannot be had again reopen the setup
}

} // namespace workflow
