#include "workflow/start/StartController.h"

#include "workflow/CatalogueLoader.h"

#include <utility>

namespace workflow {
namespace {

constexpr const char* kCheckLine1 = "프로그램 버전을 확인하고 있습니다.";
constexpr const char* kFetchLine1 = "서버에서 차량 정보를 받고 있습니다.";
constexpr const char* kFetchLine2 = "잠시만 기다려 주십시오.";
constexpr const char* kRetryLine2 = "서버 연결을 재시도 중입니다.";
constexpr const char* kServerFailure = "서버 연결이 원활치 않습니다.\n\n잠시후 다시 시도해 주십시오.";
constexpr const char* kNoCard = "SD 카드가 인식되지 않았습니다.\n\nPC 다운로드만 가능합니다.";
constexpr const char* kCaption = "미레보";

} // namespace

StartController::StartController(StartUiHooks ui, StartServices services)
    : m_ui(std::move(ui)), m_services(std::move(services)) {}

StartController::~StartController() {
    if (m_fetch) {
        m_fetch->Stop();
    }
}

void StartController::Reset() {
    m_services.clearCatalogue();
    m_deadline = 0;
    m_serverFailed = false;
    m_driveResult = -1;
}

void StartController::Tick() {
    if (m_serverFailed) {
        return;
    }
    if (m_services.versionCheckPending()) {
        m_ui.openServerWait(kCheckLine1, kFetchLine2);
        return;
    }
    if (!m_fetch && !m_services.hasCatalogue()) {
        StartFetch();
        return;
    }
    if (m_fetch) {
        PollFetch();
        return; // the screen may be gone when the program ends
    }
    if (!CheckMedium()) {
        return;
    }
    ApplySettleRule();
    if (const std::optional<MediumRecord> record = m_services.readRecords()) {
        m_ui.leave(record->vehicleFromMedium ? StartExit::kUpdate : StartExit::kVehicleSelectFromMedium);
        return;
    }
    m_ui.repaint();
}

void StartController::StartFetch() {
    // The popup of the version check may still be open: it takes this fetch's texts.
    m_ui.openServerWait(kFetchLine1, kFetchLine2);
    m_ui.setWaitTexts(kFetchLine1, kFetchLine2);
    m_retryShown = false;
    m_fetch = std::make_unique<WorkerThread>();
    // Without a thread the worker stays "not started", which the next tick takes as a fetch that
    // ended with nothing.
    m_fetch->Start(m_services.fetchCatalogue, this);
}

bool StartController::PollFetch() {
    const int state = m_fetch->RunState();
    if (state == WorkerThread::kFinished || state == WorkerThread::kNotStarted) {
        m_ui.closeWait();
        m_fetch.reset();
        if (!m_services.hasCatalogue()) {
            return OfferRetry();
        }
    } else if (m_fetch->Progress() == kLoaderRetrying && !m_retryShown) {
        m_retryShown = true;
        m_ui.setWaitTexts(kFetchLine1, kRetryLine2);
    }
    if (m_driveResult == -1) {
        ScanMedium();
    }
    return true;
}

// The server could not be reached: the user tries again (the next tick fetches anew) or ends
// the program. The failure mark keeps every tick away while the box is open.
bool StartController::OfferRetry() {
    m_serverFailed = true;
    const bool retry = m_ui.askRetry(kCaption, kServerFailure);
    // The box ran a loop of its own; when the program ended meanwhile the screen is gone.
    if (m_services.quitting()) {
        return false;
    }
    if (retry) {
        m_serverFailed = false;
        return true;
    }
    m_ui.endProgram();
    return false;
}

bool StartController::ScanMedium() {
    const bool usable = m_services.scanMedium();
    m_driveResult = usable ? 1 : 0;
    return usable;
}

bool StartController::CheckMedium() {
    if (ScanMedium() || !m_settled || !m_noMediumMessageAllowed) {
        return true;
    }
    m_noMediumMessageAllowed = false;
    const bool ok = m_ui.tellNoMedium(kCaption, kNoCard);
    // The box ran a loop of its own; when the program ended meanwhile the screen is gone.
    if (m_services.quitting()) {
        return false;
    }
    return !ok;
}

void StartController::ApplySettleRule() {
    const uint32_t now = m_services.now();
    if (m_deadline == 0) {
        m_deadline = now + m_services.settleTicks();
        m_ui.showStartButton(false);
        return;
    }
    if (now > m_deadline && !m_settled) {
        m_ui.showStartButton(true);
        m_settled = true;
    }
}

InstallDriveCheck CheckInstallDrive(const StartServices& services) {
    if (services.checkInstallPath(services.installDrive())) {
        return InstallDriveCheck::kUserPicks;
    }
    std::string chosen;
    const bool picked = services.selectInstallDrive(chosen);
    // The dialog ran a loop of its own: the program may be ending.
    if (services.quitting()) {
        return InstallDriveCheck::kQuitting;
    }
    if (picked) {
        services.takeInstallDrive(chosen);
    }
    return InstallDriveCheck::kDecided;
}

} // namespace workflow
