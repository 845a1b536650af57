/*
 * Supplies the callbacks behind the shell and the main window: system message boxes, and one plain
 * frame for every paint.
 */
#include "app/root/Wiring.h"

#include "app/Shell.h"
#include "platform/Ui.h"

#include <vector>

namespace app {
namespace {

// Until the skinned screens are wired, the window shows a plain frame.
std::vector<uint8_t>& Frame() {
    // Three bytes per pixel, all 0x30, give an even dark grey; the buffer is built on first use
    // and then reused.
    static std::vector<uint8_t> frame(CMainWindow::kWidth * CMainWindow::kHeight * 3, 0x30);
    return frame;
}

void PresentFrame() {
    platform::UiPresent(Frame().data(), CMainWindow::kWidth, CMainWindow::kHeight, CMainWindow::kWidth * 3, nullptr, 0);
}

}  // namespace

void WireShell() {
    Hooks().messageBox = [](const std::string& text, const std::string& title, int style) {
        // The hook receives text before title, while the platform call takes the title first. Both
        // question styles become 1, all others 0.
        return platform::UiSystemMessageBox(title, text, style == kMsgYesNo || style == kMsgQuestion ? 1 : 0);
    };
}

StartHooks MakeStartHooks() { return StartHooks{}; }

ViewHooks MakeViewHooks() {
    ViewHooks v;
    v.currentScreen = [] { return static_cast<int>(UI_MAIN); };
    v.paintNow = PresentFrame;
    v.present = PresentFrame;
    return v;
}

}  // namespace app
