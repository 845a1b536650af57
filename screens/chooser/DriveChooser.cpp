#include "screens/chooser/DriveChooser.h"

#include <mutex>
#include <string>

#include "app/AppState.h"
#include "base/Clock.h"
#include "base/PathRules.h"
#include "media/DriveChecks.h"
#include "screens/ScreenNavigation.h"
#include "screens/chooser/UI_SPLASH.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace screens {
namespace {

UI_SPLASH* g_chooser = nullptr;

// Clears the singleton pointer however the chooser goes (closed, or every view closing at exit).
class SingletonChooser final : public UI_SPLASH {
  public:
    ~SingletonChooser() override {
        if (g_chooser == this) {
            g_chooser = nullptr;
        }
    }
};

} // namespace

UI_SPLASH* DriveChooserView() {
    return g_chooser;
}

void ShowDriveChooser() {
    if (g_chooser == nullptr) {
        g_chooser = UI_Create<SingletonChooser>();
        g_chooser->ArmTimer();
    }
    // A full screen is the bottom view: current again whenever a popup over it closes.
    UI_SetRoot(g_chooser);
    UI_Show(g_chooser, nullptr);
    UI_Activate(g_chooser, nullptr);
    g_chooser->RefreshDrives();
}

void CloseDriveChooser() {
    UI_SPLASH* view = g_chooser;
    if (view == nullptr) {
        return;
    }
    g_chooser = nullptr;
    UI_Close(view);
    ShowScreen(ScreenKind::Main);
    Screen_Invalidate(nullptr);
}

void RunInstallDriveCheck() {
    UI_SPLASH* chooser = g_chooser;
    if (chooser == nullptr) {
        return;
    }
    chooser->DisarmTimer();
    std::string install;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex); // the install drive
        install = s.installDrive;
    }
    if (media::CheckInstallPath(install)) {
        return; // the user picks in the chooser
    }
    std::string chosen;
    const bool picked = media::SelectInstallDrive(chosen);
    // The dialog ran a loop of its own: the chooser may be gone, and the program may be ending.
    if (UI_IsQuitting() != 0) {
        return;
    }
    if (picked) {
        // The install drive is the medium updated: its records are the ones read and compared.
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex); // the selected and install drives
        s.installDrive = chosen;
        s.selectedDrive = base::DriveRootForm(chosen);
    }
    CloseDriveChooser();
}

void RegisterDriveChooser() {
    SetScreenOpener(ScreenKind::DriveChooser, &ShowDriveChooser);
}

} // namespace screens
