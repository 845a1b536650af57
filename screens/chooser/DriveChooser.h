#pragma once
// Showing and closing the drive chooser (UI_SPLASH). User-interface thread.
class UI_SPLASH;

namespace screens {

// Creates the chooser once (arming its one-second install-drive check), shows and activates it
// and refreshes its list.
void ShowDriveChooser();
// Destroys the chooser and shows the start screen. Nothing when there is no chooser.
void CloseDriveChooser();
// The chooser while it exists, else null.
UI_SPLASH* DriveChooserView();

// Registers ShowDriveChooser as the opener of ScreenKind::DriveChooser.
void RegisterDriveChooser();

} // namespace screens
