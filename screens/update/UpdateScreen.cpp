/*
 * Hands the navigation and settings layers plain functions instead of a screen pointer; both hooks
 * look up the current screen at every call, so they can stay registered while screens come and go.
 */
#include "screens/update/UpdateScreen.h"

#include "app/Settings.h"
#include "media/Medium.h"
#include "screens/ScreenNavigation.h"
#include "screens/update/DLG_CAR_INFO.h"
#include "uikit/views/UiViews.h"
#include "workflow/controller/ControllerRegistry.h"

namespace screens {
namespace {

// A new download folder: the update screen looks up its version record and lists there.
void PrepareAgain() {
    if (DLG_CAR_INFO* screen = CurrentUpdateScreen())
        screen->Controller().PrepareUpdate();
}

bool OnMediumToUpdate(const std::string& folder) {
    DLG_CAR_INFO* screen = CurrentUpdateScreen();
    // With no update screen up, no folder counts as lying on the medium.
    return screen != nullptr && media::MediumHoldsPath(screen->Controller().Medium(), folder);
}

} // namespace

void OpenUpdateScreen() {
    ShowAsScreen(*UI_Create<DLG_CAR_INFO>());
}

void RegisterUpdateScreen() {
    SetScreenOpener(ScreenKind::Update, &OpenUpdateScreen);
    workflow::InstallControllerSeams();
    app::SettingsUiHooks().prepareUpdate = PrepareAgain;
    app::SettingsUiHooks().onMediumToUpdate = OnMediumToUpdate;
}

} // namespace screens
