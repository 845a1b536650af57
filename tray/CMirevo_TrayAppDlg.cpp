/*
 * Runs the tray program's event loop and turns its events into program starts. DoModal sets up the
 * channel, the icon and the drive baseline; then each tick polls for quit requests and new media,
 * while menu clicks arrive through OnCommand. The Close command and the quit message both end the
 * loop through EndDialog.
 */
#include "tray/CMirevo_TrayAppDlg.h"

#include "platform/Paths.h"
#include "tray/TrayLog.h"
#include "tray/UpdaterChoice.h"

namespace tray {
namespace {

constexpr std::string_view kTip = "MirevoQRNB";
constexpr std::string_view kIconFile = "MirevoQRNB.png";

} // namespace

// m_arrival is built from the members, not from the parameters, which are already moved from; this
// relies on the members' declaration order.
CMirevo_TrayAppDlg::CMirevo_TrayAppDlg(std::string programFolder, std::string programName,
                                       platform::QuitChannel& channel, StartProgram start)
    : m_programFolder(std::move(programFolder)), m_programName(std::move(programName)), m_channel(channel),
      m_start(std::move(start)), m_arrival(m_programFolder, m_start) {}

void CMirevo_TrayAppDlg::DoModal() {
    OnInitDialog();
    m_tray.Run(kTickMs, [this] { OnTick(); });
}

void CMirevo_TrayAppDlg::OnInitDialog() {
    if (!m_channel.Listen())
        TrayLog("cannot listen for the quit message; newer copies will not end this one");
    std::vector<platform::TrayMenuItem> menu;
    menu.push_back({"Open", [this] { OnCommand(kCmdOpen); }});
    menu.push_back({"Close", [this] { OnCommand(kCmdClose); }});
    switch (m_tray.Create(ProgramPathIn(m_programFolder, kIconFile), kTip, std::move(menu), 0)) {
    case platform::TrayStatus::kShown:
        break;
    case platform::TrayStatus::kNoDisplay:
        TrayLog("no icon: no display; watching for media only");
        break;
    case platform::TrayStatus::kNoTrayHost:
        TrayLog("no icon: no StatusNotifierItem tray host; watching for media (an XEmbed tray may still "
                "show the icon, and it appears when a host starts)");
        break;
    }
    // Taken just before the loop starts, so media mounted earlier start no updater.
    m_drives.Prime();
}

void CMirevo_TrayAppDlg::OnCommand(int id) {
    if (id == kCmdOpen) {
        const std::string path = ProgramPathIn(m_programFolder, UpdaterForOpen(m_programName));
        if (m_start && m_start(path))
            TrayLog("started " + path);
    } else if (id == kCmdClose) {
        EndDialog();
    }
}

void CMirevo_TrayAppDlg::OnTick() {
    // Checked before the media, so a copy that is leaving starts no further updater.
    if (m_channel.QuitRequested()) {
        TrayLog("a newer copy asked this one to quit");
        EndDialog();
        return;
    }
    for (const std::string& mount : m_drives.TakeAdded()) {
        const std::string started = m_arrival.OnMediumAdded(platform::ToProgramPath(mount));
        if (!started.empty())
            TrayLog("medium at " + mount + ": started " + started);
    }
}

void CMirevo_TrayAppDlg::EndDialog() {
    m_tray.Quit();
}

} // namespace tray
