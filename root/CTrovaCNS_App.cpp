#include "root/CTrovaCNS_App.h"

#include "app/Settings.h"
#include "app/Shell.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/DebugLog.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Ui.h"
#include "service/ServiceEndpoint.h"
#include "workflow/EndpointFromSettings.h"

#include <cstdio>

namespace app {

bool CTrovaCNS_App::InitInstance(int* exitCode) {
    *exitCode = 0;
    // One instance per user: a later start asks the first to come forward and ends with 0.
    m_instance = std::make_unique<platform::SingleInstance>("MIREVOQRNB");
    if (!m_instance->Acquire()) {
        m_instance->SignalFirst();
        return false;
    }
    // Sockets need no start-up on this platform; the step of the design is left out.
    std::string why;
    if (!platform::UiInit(&why)) {
        fprintf(stderr, "MirevoQRNB: no display: %s\n", why.c_str());
        *exitCode = 1;
        return false;
    }
    m_instance->Listen([] { platform::UiPost([] { platform::UiRaise(); }); });
    m_window = std::make_unique<CMainWindow>(m_views);
    if (!StartChecks()) {
        *exitCode = 0;
        return false;
    }
    if (!m_window->Create()) {
        fprintf(stderr, "MirevoQRNB: the window could not be created\n");
        *exitCode = 1;
        return false;
    }
    Hooks().destroyMainWindow = [this] { m_window->Destroy(); };
    Hooks().mouseCaptured = [] { return platform::UiHasMouseCapture(); };
    if (m_views.paintNow)
        m_views.paintNow();
    UI_SetTickInterval(kMainTimerMs);
    platform::UiSetTimer(kMainTimerId, kMainTimerMs, true);
    if (m_start.beginSelfUpdateCheck)
        m_start.beginSelfUpdateCheck();
    return true;
}

bool CTrovaCNS_App::StartChecks() {
    // The skin comes from the program folder; logs, Save and downloads go where this user may write.
    const std::string folder = platform::ProgramFolder();
    const std::string writable = platform::WritableFolder();
    UI_SetAppFolder(writable);
    UI_SetDataFolder(folder + "\\HALVIK");
    UI_SetImageSubfolder("\\IMAGE");
    UI_SetSaveFolder(writable + "\\Save");
    // Before the first log line: on an installed program's first start this also makes the
    // user's folder that the log is written to.
    const bool saveReady = platform::CreateFolderTree(UI_SavePath("")) == platform::kOk;
    UI_DebugLog("VERSION IS : %d[%d]", ProgramVersion(), __LINE__);
    if (!saveReady) {
        UI_DebugLog("Save folder could not be created: %s[%d]", UI_SavePath(""), __LINE__);
    }
    if (m_start.openResources && !m_start.openResources()) {
        Hooks().messageBox("Error in loading resource file!", "Resource Error", kMsgError);
        return false;
    }
    base::OpenTimedLog();
    base::TimedLog("VERSION IS : %d", ProgramVersion());
    LoadSettings();
    service::SetServiceEndpoint(workflow::MakeServiceEndpoint(AppSettings(), ProgramVersion()));
    // The self-update check follows once the window shows: nothing that waits for the server
    // runs before the window is there.
    return true;
}

int CTrovaCNS_App::Run() {
    return platform::UiRun();
}

// How responsive the window was over the whole run, for the log reader and the benchmark.
void CTrovaCNS_App::LogTickGaps() {
    const platform::UiTickGaps gaps = platform::UiTickGapStats();
    if (gaps.turns == 0)
        return; // no window was shown
    base::LogBoth("UI TICK GAP : longest %lld ms, %d over 50 ms, %lld turns",
                  static_cast<long long>(gaps.longestMs), gaps.over50Ms, static_cast<long long>(gaps.turns));
}

int CTrovaCNS_App::ExitInstance() {
    SetQuit();
    LogTickGaps();
    base::CloseTimedLog();
    if (m_start.stopSelfUpdateCheck)
        m_start.stopSelfUpdateCheck();
    if (m_start.releaseToolkit)
        m_start.releaseToolkit();
    if (Hooks().stopAllWorkers)
        Hooks().stopAllWorkers();
    m_window.reset();
    platform::UiShutdown();
    m_instance.reset();
    return 0;
}

} // namespace app
