#pragma once
// Opening the vehicle selection screen (DLG_CAR_SELECT). User-interface thread only.
namespace screens {

// Closes nothing: the screen that leaves has closed itself. Shows a new selection screen as the
// root view. fromMain: the main screen left for it by itself (the medium's record named no
// catalogue vehicle), so the model list is compared with the medium's model code; otherwise the
// rows of the current selection are selected again (the update screen's back button).
void OpenVehicleSelect(bool fromMain);

// The "came from the main screen" mark for the next ShowScreen(ScreenKind::VehicleSelect); it is
// used once. The main screen sets it when it leaves for the selection screen by itself.
void SetVehicleSelectFromMain(bool fromMain);

// Registers the opener for ScreenKind::VehicleSelect.
void RegisterVehicleSelect();

} // namespace screens
