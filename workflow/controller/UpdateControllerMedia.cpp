// The controller's medium phases: formatting or clearing the medium, copying onto it, the
// hand-over to the finish screen, and the copy worker's reports.
#include "app/AppState.h"
#include "app/DebugLog.h"
#include "media/InstallWorker.h"
#include "workflow/controller/ControllerText.h"
#include "workflow/controller/ProgressText.h"
#include "workflow/controller/UpdateController.h"

#include <cstdio>

namespace workflow {
namespace {

std::string WithDriveLetter(const char* format, const std::string& root) {
    char text[256];
    std::snprintf(text, sizeof text, format, root.empty() ? '?' : root[0]);
    return text;
}

} // namespace

void UpdateController::onFormatStart() {
    app::LogBoth("onFormatStart()");
    if (!DriveSelected()) {
        onCopyFinish();
        return;
    }
    if (GetCurrentUpdateState() != CURRENT_STATE_DOWNLOAD_END) {
        ShowRetry(CURRENT_STATE_READY);
        return;
    }
    app::LogBoth("다운로드가 완료된 상태. 포맷 시작.");
    SetCurrentUpdateState(CURRENT_STATE_FORMAT_START);
    const std::string root = TargetRoot();
    if (m_ui.openWait)
        m_ui.openWait(WithDriveLetter(kFormatFormatting, root), "");
    std::string drive;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex);
        drive = s.selectedDrive;
    }
    if (m_services.startFormat)
        m_services.startFormat(drive);
    if (m_ui.setCloseEnabled)
        m_ui.setCloseEnabled(false);
}

void UpdateController::onFormatEnd() {
    app::LogBoth("onFormatEnd()");
    if (m_ui.closeWait)
        m_ui.closeWait();
    Call(m_ui.paintNow);
    SetCurrentUpdateState(CURRENT_STATE_FORMAT_END);
    // The program may be closed again once the format has ended.
    if (m_ui.setCloseEnabled)
        m_ui.setCloseEnabled(true);
    app::AppState& s = app::App();
    if (s.formatResult.load() != 0) {
        onCopyStart();
        return;
    }
    m_busyPopup.store(true);
    Popup(kTextFormatFailed, kTitleFormatShort, PopupKind::kOk);
    m_busyPopup.store(false);
    ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    s.formatResult.store(0);
    {
        std::lock_guard lock(s.mutex);
        s.selectedDrive.clear();
    }
    onCopyFinish();
}

void UpdateController::onSDCardDropStart() {
    app::LogBoth("onSDCardDropStart()");
    if (!DriveSelected()) {
        onCopyFinish();
        return;
    }
    const std::string root = TargetRoot();
    if (!m_services.mediumHasRoom || !m_services.mediumHasRoom(root, m_totalBytes.load())) {
        Popup(kTextMediumFull, "", PopupKind::kOk);
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
        onCopyFinish();
        return;
    }
    SetCurrentUpdateState(CURRENT_STATE_CLEAR_START);
    if (m_ui.openWait)
        m_ui.openWait(WithDriveLetter(kFormatClearing, root), "");
    if (m_services.startClear)
        m_services.startClear(root);
}

void UpdateController::onSDCardDropEnd() {
    app::LogBoth("onSDCardDropEnd()");
    if (m_ui.closeWait)
        m_ui.closeWait();
    Call(m_ui.paintNow);
    const int result = app::App().clearResult.load();
    if (result == 2 || result == 3) {
        m_busyPopup.store(true);
        Popup(result == 2 ? kTextMediumUnreadable : kTextMediumFullAfterClear, "", PopupKind::kOk);
        m_busyPopup.store(false);
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
        return;
    }
    SetCurrentUpdateState(CURRENT_STATE_CLEAR_END);
    onCopyStart();
}

void UpdateController::onCopyStart() {
    app::LogBoth("onCopyStart()");
    SetCurrentUpdateState(CURRENT_STATE_COPY_START);
    m_copiedBytes.store(0);
    m_filesCopied.store(0);
    m_copyFileSize.store(0);
    m_copyFileBytes.store(0);
    m_copyLastPos.store(0);
    const std::string source = m_services.vehicleFolder ? m_services.vehicleFolder() : std::string();
    std::string target;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex);
        if (s.installDrive.empty())
            s.installDrive = s.selectedDrive;
        target = s.installDrive;
    }
    if (!m_services.startInstall || !m_services.startInstall(source, target)) {
        // A previous copy still runs: two copies onto one medium never run together.
        app::LogBoth("onCopyStart() : the copy did not start");
        ShowRetry(CURRENT_STATE_DOWNLOAD_END);
    }
}

void UpdateController::onCopyEnd() {
    app::LogBoth("onCopyEnd()");
    if (m_ui.isWaitOpen && m_ui.isWaitOpen() && m_ui.closeWait)
        m_ui.closeWait();
    SetCurrentUpdateState(CURRENT_STATE_COPY_END);
}

void UpdateController::onCopyFinish() {
    app::LogBoth("onCopyFinish()");
    app::AppState& s = app::App();
    {
        std::lock_guard lock(s.mutex);
        s.updateEndTime = m_services.timeStamp ? m_services.timeStamp() : std::string();
    }
    if (DriveSelected() && s.copyFinished.load() != 0) {
        Popup(kTextCopyComplete, kTitleProgram, PopupKind::kOk);
        SetCurrentUpdateState(CURRENT_STATE_COPY_FINISH);
    }
    Call(m_ui.showFinish);
}

void UpdateController::OnCopyProgress(int event, uint32_t low, uint32_t high, const char* text) {
    m_lastEvent.store(event);
    const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
    const std::string path = text ? text : "";
    switch (event) {
    case media::CP_EVT_ALL_DONE:
        app::LogBoth("업데이트 완료.");
        break;
    case media::CP_EVT_FILE_BEGIN: {
        std::lock_guard lock(m_textMutex);
        m_copyFileName = BaseNameOf(path);
        break;
    }
    case media::CP_EVT_FILE_DONE:
        if (low == 0) {
            app::LogBoth("%s 복사실패.", path.c_str());
        } else {
            app::LogBoth("%s 복사완료.", path.c_str());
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
    default:
        break;
    }
}

} // namespace workflow
