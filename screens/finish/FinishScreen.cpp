/*
 * Connects the finish screen to navigation: opening, lookup and closing go through the one slot
 * that holds the UI_FINI.
 */
#include "screens/finish/FinishScreen.h"

#include "screens/ScreenNavigation.h"
#include "screens/finish/UI_FINI.h"

namespace screens {

UI_FINI* FinishScreenView() {
    return ScreenSlot<UI_FINI>::Get();
}

void ShowFinishScreen() {
    ShowAsScreen(ScreenSlot<UI_FINI>::Make());
}

void CloseFinishScreen() {
    UI_FINI::Close();
}

void RegisterFinishScreen() {
    SetScreenOpener(ScreenKind::Finish, &ShowFinishScreen);
}

} // namespace screens
