#pragma once
// The notification-area icon of the tray program and the event loop it needs. The icon sits on
// the desktop's tray (StatusNotifierItem); without a display or a tray host there is no icon, but
// the loop still runs so that the program's other work (the drive watch) goes on.
//
// Everything here runs on the thread that calls Run(), except Quit(), which any thread may call.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TrayStatus {
    kShown,      // the icon is registered with a tray host
    kNoDisplay,  // no graphical session: no icon
    kNoTrayHost, // a display but no tray host yet: no icon (it appears if a host starts later)
};

struct TrayMenuItem {
    std::string text;
    std::function<void()> action;
};

class TrayIcon {
  public:
    TrayIcon();
    ~TrayIcon(); // removes the icon
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon (a PNG, program-form path) with its tip and menu. activateItem is the index of
    // the menu item that activating the icon (double or middle click) runs.
    TrayStatus Create(std::string_view iconPath, std::string_view tip, std::vector<TrayMenuItem> menu,
                      size_t activateItem);
    // Runs the event loop until Quit(): icon and menu events, and onTick every tickMs. A
    // termination signal (SIGTERM, SIGINT, SIGHUP) received at any time after construction ends
    // the loop as Quit() does.
    void Run(int tickMs, const std::function<void()>& onTick);
    void Quit();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
