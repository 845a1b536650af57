#pragma once
// Opening the vehicle selection screen (DLG_CAR_SELECT). User-interface thread only.
namespace screens {

// Closes nothing: the screen that leaves has closed itself. Shows a new selection screen as the
// root view. fromMain: the main screen left for it by itself (the medium's record named no
// catalogue vehicle), so the model list is compared with the medium's model code; otherwise the
// rows of the current selection are selected again (the update screen's back button).
void OpenVehicleSelect(bool fromMain);

// Registers the opener for ScreenKind::VehicleSelect; it takes the main screen's mark
// (TakeLeftMainFromMedium) as fromMain.
void RegisterVehicleSelect();

} // namespace screens
