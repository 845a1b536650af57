/*
 * Opens the drive chooser on its single view and refreshes the drives at each showing.
 */
#include "screens/chooser/DriveChooser.h"

#include "screens/ScreenNavigation.h"
#include "screens/chooser/UI_SPLASH.h"

namespace screens {

UI_SPLASH* DriveChooserView() {
    return ScreenSlot<UI_SPLASH>::Get();
}

void ShowDriveChooser() {
    // Must be read before Make(), which fills the slot; the timer is armed only for a new view.
    const bool first = ScreenSlot<UI_SPLASH>::Get() == nullptr;
    UI_SPLASH& chooser = ScreenSlot<UI_SPLASH>::Make();
    if (first) {
        chooser.ArmTimer();
    }
    ShowAsScreen(chooser);
    chooser.RefreshDrives();
}

void CloseDriveChooser() {
    UI_SPLASH::Leave();
}

void RegisterDriveChooser() {
    SetScreenOpener(ScreenKind::DriveChooser, &ShowDriveChooser);
}

} // namespace screens
