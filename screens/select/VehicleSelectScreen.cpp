/*
 * Opens the vehicle selection screen, either with the caller's flag or through the registered
 * opener, which takes the flag from the main screen's mark.
 */
#include "screens/select/VehicleSelectScreen.h"

#include "screens/ScreenNavigation.h"
#include "screens/select/DLG_CAR_SELECT.h"
#include "uikit/views/UiViews.h"

namespace screens {
namespace {

void OpenFromNavigation() {
    OpenVehicleSelect(TakeLeftMainFromMedium());
}

} // namespace

void OpenVehicleSelect(bool fromMain) {
    ShowAsScreen(*UI_Create<DLG_CAR_SELECT>(fromMain));
}

void RegisterVehicleSelect() {
    SetScreenOpener(ScreenKind::VehicleSelect, &OpenFromNavigation);
}

} // namespace screens
