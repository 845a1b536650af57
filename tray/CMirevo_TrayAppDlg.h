#pragma once
// The tray program's hidden main "dialog": owns the tray icon, runs the event loop, answers the
// menu commands, the quit message of newer copies and the arrival of media.
#include "platform/QuitChannel.h"
#include "platform/TrayIcon.h"
#include "tray/DriveWatch.h"
#include "tray/MediumArrival.h"
#include "tray/UpdaterLauncher.h"

#include <string>

namespace tray {

class CMirevo_TrayAppDlg {
  public:
    static constexpr int kCmdOpen = 32771;
    static constexpr int kCmdClose = 32772;
    // Short enough that an older copy is gone within the 200 ms a newer copy waits; media are
    // looked for every tenth tick.
    static constexpr int kTickMs = 50;

    CMirevo_TrayAppDlg(std::string programFolder, std::string programName, platform::QuitChannel& channel,
                       StartProgram start);

    // Shows the icon and runs until "Close", a quit message or a termination signal.
    void DoModal();
    void OnCommand(int id);

  private:
    void OnInitDialog();
    void OnTick();
    void EndDialog();

    std::string m_programFolder;
    std::string m_programName;
    platform::QuitChannel& m_channel;
    StartProgram m_start;
    MediumArrival m_arrival;
    DriveWatch m_drives;
    platform::TrayIcon m_tray;
};

} // namespace tray
