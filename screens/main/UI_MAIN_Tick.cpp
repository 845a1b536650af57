// The start screen's periodic work: the catalogue fetch, the medium watch, the five-second rule
// and the way on.
#include "app/AppState.h"
#include "base/Clock.h"
#include "media/DriveScan.h"
#include "screens/ScreenNavigation.h"
#include "screens/main/MainScreen.h"
#include "screens/main/UI_MAIN.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "workflow/CatalogueLoader.h"
#include "workflow/ModelCatalogue.h"

namespace {

constexpr const char* kCheckLine1 = "프로그램 버전을 확인하고 있습니다.";
constexpr const char* kFetchLine1 = "서버에서 차량 정보를 받고 있습니다.";
constexpr const char* kFetchLine2 = "잠시만 기다려 주십시오.";
constexpr const char* kRetryLine2 = "서버 연결을 재시도 중입니다.";
constexpr const char* kServerFailure = "서버 연결이 원활치 않습니다.\n\n잠시후 다시 시도해 주십시오.";
constexpr const char* kNoCard = "SD 카드가 인식되지 않았습니다.\n\nPC 다운로드만 가능합니다.";
constexpr const char* kCaption = "미레보";

} // namespace

void UI_MAIN::OnTick() {
    if (m_quitRequested || app::App().serverFailure.load() != 0) {
        return;
    }
    // The program's own version is checked first; the catalogue waits for that answer.
    if (app::App().startCheckPending.load() != 0) {
        screens::OpenWaitPopup(kCheckLine1, kFetchLine2, screens::WaitClose::AsksToQuit);
        return;
    }
    if (!m_fetch && workflow::Catalogue().Count() == 0) {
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
    if (ReadMediaVersions()) {
        m_mediumHasRecord = true;
        m_vehicleFromMedium = m_reader.SelectedFromMedium();
        m_leave = true;
    }
    if (m_leave) {
        screens::LeaveMainScreen();
        return;
    }
    Screen_Invalidate(nullptr);
}

void UI_MAIN::StartFetch() {
    // The popup of the version check may still be open: it takes this fetch's texts.
    screens::OpenWaitPopup(kFetchLine1, kFetchLine2, screens::WaitClose::AsksToQuit);
    screens::SetWaitTexts(kFetchLine1, kFetchLine2);
    m_retryShown = false;
    m_fetch = std::make_unique<workflow::WorkerThread>();
    screens::MainScreenHooks& hooks = screens::MainHooks();
    // Without a thread the worker stays "not started", which the next tick takes as a fetch that
    // ended with nothing.
    m_fetch->Start(hooks.fetchCatalogue, this);
}

bool UI_MAIN::PollFetch() {
    const int state = m_fetch->RunState();
    if (state == workflow::WorkerThread::kFinished || state == workflow::WorkerThread::kNotStarted) {
        screens::CloseWaitPopup();
        m_fetch.reset();
        if (workflow::Catalogue().Count() == 0 && app::App().serverFailure.load() == 0) {
            return OfferRetry();
        }
    } else if (m_fetch->Progress() == workflow::kLoaderRetrying && !m_retryShown) {
        m_retryShown = true;
        screens::SetWaitTexts(kFetchLine1, kRetryLine2);
    }
    if (m_driveResult == -1) {
        ScanMedium();
    }
    return true;
}

// The server could not be reached: the user tries again (the next tick fetches anew) or ends
// the program. The failure mark keeps every tick away while the box is open.
bool UI_MAIN::OfferRetry() {
    app::App().serverFailure.store(1);
    m_quitRequested = true;
    screens::MainScreenHooks& hooks = screens::MainHooks();
    const bool retry = hooks.askRetry(kCaption, kServerFailure);
    // The box ran a loop of its own; when the program ended meanwhile this screen is gone.
    if (UI_IsQuitting() != 0) {
        return false;
    }
    if (retry) {
        m_quitRequested = false;
        app::App().serverFailure.store(0);
        return true;
    }
    hooks.endProgram();
    return false;
}

bool UI_MAIN::ScanMedium() {
    media::ScanRemovableDrivesForMain(m_drives);
    const bool usable = media::SelectCurrentDrive(m_drives);
    m_driveResult = usable ? 1 : 0;
    return usable;
}

bool UI_MAIN::CheckMedium() {
    if (ScanMedium() || !m_settled || !m_sdMessageAllowed) {
        return true;
    }
    m_sdMessageAllowed = false;
    const int answer = screens::MainHooks().popupMessage(kNoCard, kCaption, 0);
    // The box ran a loop of its own; when the program ended meanwhile this screen is gone.
    if (UI_IsQuitting() != 0) {
        return false;
    }
    return answer != CMessageBoxDlg::IDOK;
}

void UI_MAIN::ApplySettleRule() {
    const uint32_t now = UI_TickCount();
    if (m_deadline == 0) {
        m_deadline = now + UI_SecondsToTicks(kSettleSeconds);
        ShowBody(false);
        return;
    }
    if (now > m_deadline && !m_settled) {
        ShowBody(true);
        m_settled = true;
    }
}
