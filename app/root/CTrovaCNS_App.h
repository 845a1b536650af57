#pragma once
// The application object: start-up order, start checks and the orderly end of the run.
#include "app/root/CMainWindow.h"
#include "platform/SingleInstance.h"

#include <functional>
#include <memory>

namespace app {

// The subsystem steps of the start checks; the composition root fills them.
struct StartHooks {
    std::function<bool()> openResources;  // open the pack and load the common images
    std::function<int()> selfUpdateCheck; // 0 run the self-update, −1 declined, other: go on
    std::function<void()> runSelfUpdate;
    std::function<void()> releaseToolkit; // folders, caches, catalogue and drive list
};

class CTrovaCNS_App {
public:
    CTrovaCNS_App(StartHooks start, ViewHooks views) : m_start(std::move(start)), m_views(std::move(views)) {}
    // False ends the process at once; *exitCode tells with which code.
    bool InitInstance(int* exitCode);
    int Run();
    int ExitInstance();

private:
    bool StartChecks();

    StartHooks m_start;
    ViewHooks m_views;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<CMainWindow> m_window;
};

}  // namespace app
