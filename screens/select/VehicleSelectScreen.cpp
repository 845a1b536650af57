#include "screens/select/VehicleSelectScreen.h"

#include "screens/ScreenNavigation.h"
#include "screens/select/DLG_CAR_SELECT.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace screens {
namespace {

void OpenFromNavigation() {
    OpenVehicleSelect(TakeLeftMainFromMedium());
}

} // namespace

void OpenVehicleSelect(bool fromMain) {
    auto* view = UI_Create<DLG_CAR_SELECT>(fromMain);
    UI_SetRoot(view);
    UI_Show(view, nullptr);
    UI_Activate(view, nullptr);
    Screen_Invalidate(nullptr);
}

void RegisterVehicleSelect() {
    SetScreenOpener(ScreenKind::VehicleSelect, &OpenFromNavigation);
}

} // namespace screens
