#include "screens/select/VehicleSelectScreen.h"

#include <utility>

#include "screens/ScreenNavigation.h"
#include "screens/select/DLG_CAR_SELECT.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace screens {
namespace {

bool g_fromMainPending = false;

void OpenFromNavigation() {
    OpenVehicleSelect(std::exchange(g_fromMainPending, false));
}

} // namespace

void OpenVehicleSelect(bool fromMain) {
    g_fromMainPending = false;
    auto* view = UI_Create<DLG_CAR_SELECT>(fromMain);
    UI_SetRoot(view);
    UI_Show(view, nullptr);
    UI_Activate(view, nullptr);
    Screen_Invalidate(nullptr);
}

void SetVehicleSelectFromMain(bool fromMain) {
    g_fromMainPending = fromMain;
}

void RegisterVehicleSelect() {
    SetScreenOpener(ScreenKind::VehicleSelect, &OpenFromNavigation);
}

} // namespace screens
