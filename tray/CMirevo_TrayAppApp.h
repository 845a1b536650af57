#pragma once
// The tray program's start: the command-line rule, the quit message to older copies, then the
// hidden main dialog until it ends.
namespace tray {

class CMirevo_TrayAppApp {
  public:
    // The registered message; the channel that carries it is named after it.
    static constexpr const char* kQuitMessage = "MirevoQRNB";
    static constexpr int kQuitWaitMs = 200;

    int InitInstance(int argc, const char* const* argv);
};

} // namespace tray
