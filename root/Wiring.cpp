/*
 * Connects the shell, the media, download and workflow parts and the screens by filling their
 * hooks with small lambdas, so that they need not know each other. WireShell installs the global
 * hooks and must run first; MakeStartHooks and MakeViewHooks then return the sets that the
 * application object keeps. Message boxes that only inform are posted to the UI thread when a
 * worker may raise them, while those that need an answer are called directly.
 */
#include "root/Wiring.h"

#include "app/Settings.h"
#include "app/Shell.h"
#include "base/AppPaths.h"
#include "download/CCachedCRCChecker.h"
#include "download/DownloadEvents.h"
#include "media/DriveListSink.h"
#include "media/DriveScan.h"
#include "media/InstallWorker.h"
#include "media/MediaSeams.h"
#include "platform/FolderPicker.h"
#include "platform/Ui.h"
#include "root/SelfUpdateStart.h"
#include "screens/CSelectDevice.h"
#include "screens/CommonSkin.h"
#include "screens/ScreenNavigation.h"
#include "screens/chooser/DriveChooser.h"
#include "screens/finish/FinishScreen.h"
#include "screens/main/MainScreen.h"
#include "screens/select/VehicleSelectScreen.h"
#include "screens/update/UpdateScreen.h"
#include "screens/wait/WaitPopup.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/res/UIRES.h"
#include "uikit/res/UiResourceHooks.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiPlatformHost.h"
#include "workflow/CloseRequest.h"
#include "workflow/MediaDownloadLink.h"
#include "workflow/ReportingHooks.h"
#include "workflow/VehicleSelection.h"
#include "workflow/versions/SelfUpdate.h"

#include <memory>

namespace app {
namespace {

// One pack for the whole run: OpenResources opens it and ReleaseToolkit closes it.
UIRES& Pack() {
    static UIRES pack;
    return pack;
}

// Start checks, step 5: the pack, the toolkit's image hooks, the font and the common images.
bool OpenResources() {
    UI_UsePlatformHost();
    if (Pack().Open(UI_ImagePath("\\zq-pell2021.uib")) != 1)
        return false;
    // The pack and the image loader are set before LoadCommonSkin, the last step, loads images. A
    // false from any step makes the start checks report a resource error.
    UIRES_SetAppPack(&Pack());
    XBMP_SetLoader(&UIRES_AppLoadImage, &UIRES_AppReleaseImage);
    UI_LoadDefaultFont();
    if (Screen_Create(CMainWindow::kWidth, CMainWindow::kHeight, CMainWindow::kWidth, CMainWindow::kHeight,
                      false) != 1)
        return false;
    // Invalidated areas are painted by the toolkit at the loop's next turn.
    Screen_SetPaintHandler(&UI_Paint);
    return LoadCommonSkin();
}

// Screens and common images are released while the loader and the pack are still in place; only
// then are those detached and closed. This also runs after a start that failed, since main calls
// ExitInstance then too, so OpenResources may have stopped halfway or never have run.
void ReleaseToolkit() {
    UI_CloseAll();
    ReleaseCommonSkin();
    XBMP_SetLoader(nullptr, nullptr);
    UIRES_SetAppPack(nullptr);
    Pack().Close();
    Screen_Destroy();
}

// Window creation: count the removable drives (which also selects the only one) and show the
// drive chooser when there are two or more, else the main screen.
void ShowFirstScreen() {
    Screen_SetWindow(true);
    screens::GoHome();
}

// Can be reached twice for one update, through the endProgram step and through the posted
// exitProgram hook; the test lets only a call made before closing began start the exit.
void EndProgramPlainly() {
    if (!IsClosing())
        ConfirmExit(false);
}

// Empty until the check begins, and for the whole run when no self-update applies. Resetting it
// destroys the checker, which also stops its worker.
std::unique_ptr<SelfUpdateStart>& SelfUpdateChecker() {
    static std::unique_ptr<SelfUpdateStart> checker;
    return checker;
}

SelfUpdateSteps MakeSelfUpdateSteps() {
    SelfUpdateSteps steps;
    // This step and fetchAndStart run on the worker, so neither may touch the screens; the other
    // steps, except post, run on the UI thread.
    steps.askService = [] { return service::NAVI_SVAPI_DOWNLOADER_VERSION(); };
    steps.decide = [](const std::string& answer) {
        return workflow::SelfUpdateCheckWith(answer, static_cast<unsigned>(ProgramVersion()));
    };
    steps.fetchAndStart = [] { return workflow::RunSelfUpdate(); };
    steps.openWait = [](const std::string& a, const std::string& b) { screens::OpenWaitPopup(a, b); };
    steps.closeWait = [] { screens::CloseWaitPopup(); };
    steps.tellFailure = [](const std::string& text) { UI_SystemMessageBox("프로그램 업데이트", text, 0); };
    steps.endProgram = EndProgramPlainly;
    steps.post = [](std::function<void()> fn) { platform::UiPost(std::move(fn)); };
    return steps;
}

// A message from a worker thread: shown on the UI thread at its next turn, not waited for.
void PostNotice(const std::string& caption, const std::string& text) {
    platform::UiPost([caption, text] { UI_SystemMessageBox(caption, text, 0); });
}

void WireSubsystems() {
    media::ConnectDownloadEngine();
    media::SetVehicleMatcher(
        [](const std::string&, const std::string&) { return workflow::AutoSelectFromMedium(); });
    // Returns the user's answer to the caller, which is why it cannot be posted like the notices
    // below.
    media::SetMediaMessageBox([](const std::string& caption, const std::string& text, int buttons) {
        return UI_SystemMessageBox(caption, text, buttons);
    });
    media::SetMediaNotice(PostNotice);
    media::SetSelectDeviceDialog(ShowSelectDeviceDialog);
    screens::RegisterWaitPopup();
    screens::RegisterMainScreen();
    screens::RegisterDriveChooser();
    screens::RegisterVehicleSelect();
    screens::RegisterUpdateScreen();
    screens::RegisterFinishScreen();
    // The handler receives the text first and the title second, and PostNotice takes them the
    // other way round. Both are copied into strings before posting, so the pointers need not
    // outlive the call.
    download::SetShowMessageHandler([](const char* text, const char* title) { PostNotice(title, text); });

    SettingsHooks& settings = SettingsUiHooks();
    settings.showMessage = [](const std::string& text, const std::string& title) {
        UI_MessagePopup(text, title, 0);
    };
    settings.pickFolder = [](const std::string& title, const std::string& initial, std::string& chosen) {
        platform::PickResult result = platform::PickFolder(title, initial, chosen);
        if (result == platform::PickResult::Unavailable) {
            UI_MessagePopup("폴더 선택 창을 열 수 없습니다.\n\nzenity 또는 kdialog를 설치해 주시기 바랍니다.",
                            "미레보", 0);
        }
        // Only a real choice counts as true. A cancelled picker returns false quietly; a missing
        // one returns false after the message that names the tools to install.
        return result == platform::PickResult::Chosen;
    };
}

} // namespace

// Must run before InitInstance, whose start checks already use the messageBox hook when the
// resources fail to open. The hooks destroyMainWindow and mouseCaptured are not set here:
// InitInstance adds them once the window exists.
void WireShell() {
    WireSubsystems();
    ShellHooks& h = Hooks();
    h.messageBox = [](const std::string& text, const std::string& title, int style) {
        // Both question styles become button set 1, the one askYesNo uses below; any other style
        // gets 0.
        return UI_SystemMessageBox(title, text, style == kMsgYesNo || style == kMsgQuestion ? 1 : 0);
    };
    h.saveCrcCacheIfChanged = [] {
        if (download::CrcCache().IsChanged())
            download::CrcCache().Save();
    };
    h.stopAllWorkers = [] { media::StopAllWorkers(); };
    h.closeAllScreens = [] { UI_CloseAll(); };
    h.toolkitTick = [] { UI_TimerTick(); };
    workflow::InstallSessionReportingHooks();
    // Closing from a dialog takes the same path as the window's own close request in
    // CMainWindow::OnEvent.
    DLG_BASE::SetCloseHook([] { ConfirmExitAndReport(workflow::CloseRequestNow()); });

    workflow::SelfUpdateHooks selfUpdate;
    selfUpdate.askYesNo = [](const std::string& text, const std::string& title) {
        return UI_SystemMessageBox(title, text, 1) == 1;
    };
    // Asked on the UI thread after a refusal and on the fetching worker after a start: the exit
    // itself always runs on the UI thread.
    selfUpdate.exitProgram = [] { platform::UiPost(EndProgramPlainly); };
    workflow::SetSelfUpdateHooks(std::move(selfUpdate));
}

StartHooks MakeStartHooks() {
    StartHooks s;
    s.openResources = OpenResources;
    s.beginSelfUpdateCheck = [] {
        // When no self-update applies, no checker is made and startCheckPending is left as it was,
        // so the start screen has nothing to wait for.
        if (!workflow::SelfUpdateApplies())
            return;
        SelfUpdateChecker() = std::make_unique<SelfUpdateStart>(MakeSelfUpdateSteps());
        SelfUpdateChecker()->Begin();
    };
    s.stopSelfUpdateCheck = [] { SelfUpdateChecker().reset(); };
    s.releaseToolkit = ReleaseToolkit;
    return s;
}

ViewHooks MakeViewHooks() {
    ViewHooks v;
    v.currentScreen = [] {
        // With no current view the identifier is 0, the same value CMainWindow uses when this hook
        // is unset.
        UI_VW* current = UI_GetCurrent();
        return current ? current->Id() : 0;
    };
    v.paintNow = [] { UI_Activated(); };
    v.present = [] { Screen_PresentAll(); };
    v.mouseDown = [](int x, int y) { UI_MouseDown(x, y, 1); };
    v.mouseUp = [](int x, int y) { UI_MouseUp(x, y, 0); };
    v.mouseMove = [](int x, int y, bool held) { UI_MouseMove(x, y, held ? 1 : 0); };
    v.wheel = [](int x, int y, int wheel) { UI_MouseWheel(wheel, x, y); };
    v.keyDown = [](int key) { UI_KeyDown(key); };
    v.keyUp = [](int key) { UI_KeyUp(key); };
    v.text = [](const std::string& text) {
        // Passed on byte by byte, so a character of several bytes arrives as several calls. The
        // unsigned type keeps a byte such as 0xEA at 234, where a signed char would give −22.
        for (unsigned char c : text)
            UI_Char(c);
    };
    v.timer = [](uint32_t id) { UI_TimerEvent(id); };
    v.windowCreated = ShowFirstScreen;
    return v;
}

} // namespace app
