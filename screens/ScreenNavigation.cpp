/*
 * Routes screen changes and wait popup calls through function pointers registered beforehand, so
 * callers need no knowledge of the target. The openers, the popup operations and the one-shot flag
 * are plain globals without a lock, which is why calls belong on one thread.
 */
#include "screens/ScreenNavigation.h"

#include <array>
#include <utility>

#include "base/DebugLog.h"
#include "media/DriveListSink.h"
#include "media/DriveScan.h"
#include "uikit/draw/ScreenBuffer.h"

namespace screens {
namespace {

// Indexed by ScreenKind without a range check; a sixth kind needs a sixth slot.
std::array<ScreenOpener, 5> g_openers{};
WaitPopupOps g_wait;
bool g_leftMainFromMedium = false;

} // namespace

void SetScreenOpener(ScreenKind kind, ScreenOpener opener) {
    g_openers[static_cast<size_t>(kind)] = opener;
}

void ShowScreen(ScreenKind kind) {
    if (ScreenOpener open = g_openers[static_cast<size_t>(kind)]) {
        open();
        return;
    }
    base::LogBoth("[Screens][ERR] no screen registered for %d", static_cast<int>(kind));
}

void ShowAsScreen(UI_VW& view) {
    UI_SetRoot(&view);
    UI_Show(&view, nullptr);
    UI_Activate(&view, nullptr);
    Screen_Invalidate(nullptr);
}

void SetLeftMainFromMedium() {
    g_leftMainFromMedium = true;
}

bool TakeLeftMainFromMedium() {
    // Reads and clears in one step, so a second call returns false until the flag is set again.
    return std::exchange(g_leftMainFromMedium, false);
}

void GoHome() {
    media::ThrowAwayDriveList drives;
    ShowScreen(media::ScanRemovableDrives(drives) > 1 ? ScreenKind::DriveChooser : ScreenKind::Main);
}

void SetWaitPopupOps(const WaitPopupOps& ops) {
    g_wait = ops;
}

void OpenWaitPopup(const std::string& line1, const std::string& line2, WaitClose close) {
    if (g_wait.open)
        g_wait.open(line1, line2, close);
}

void SetWaitTexts(const std::string& line1, const std::string& line2) {
    if (g_wait.setTexts)
        g_wait.setTexts(line1, line2);
}

void CloseWaitPopup() {
    if (g_wait.close)
        g_wait.close();
}

bool IsWaitPopupOpen() {
    // The pointer is tested first, so an unregistered popup counts as closed.
    return g_wait.isOpen && g_wait.isOpen();
}

} // namespace screens
