#include "tray/CMirevo_TrayAppApp.h"

#include "platform/Paths.h"
#include "platform/QuitChannel.h"
#include "tray/CMirevo_TrayAppDlg.h"
#include "tray/TrayCommandLine.h"

#include <chrono>
#include <thread>

namespace tray {
namespace {

std::string OwnFileName(const char* argv0) {
    const std::string path = argv0 != nullptr ? argv0 : "";
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int CMirevo_TrayAppApp::InitInstance(int argc, const char* const* argv) {
    platform::QuitChannel channel(kQuitMessage);
    const bool closeOnly = AsksToClose(JoinArguments(argc, argv));
    // Older copies get the time to take their icons away. With nobody told there is nothing to
    // wait for, so a lone "close" start ends at once.
    if (channel.Broadcast(1, 0) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuitWaitMs));
    if (closeOnly)
        return 0;
    CMirevo_TrayAppDlg dialog(platform::ProgramFolder(), OwnFileName(argc > 0 ? argv[0] : nullptr), channel,
                              &StartProgramFile);
    dialog.DoModal();
    return 0;
}

} // namespace tray
