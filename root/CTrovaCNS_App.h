#pragma once
// The application object: start-up order, start checks and the orderly end of the run.
#include "platform/SingleInstance.h"
#include "root/CMainWindow.h"

#include <functional>
#include <memory>

namespace app {

// The subsystem steps of the start checks; the composition root fills them.
struct StartHooks {
    std::function<bool()> openResources; // open the pack and load the common images
    // The self-update check, begun once the window shows (it asks the server off the UI thread)
    // and stopped at the end of the run.
    std::function<void()> beginSelfUpdateCheck;
    std::function<void()> stopSelfUpdateCheck;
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
    void LogTickGaps();

    StartHooks m_start;
    ViewHooks m_views;
    std::unique_ptr<platform::SingleInstance> m_instance;
    std::unique_ptr<CMainWindow> m_window;
};

} // namespace app
