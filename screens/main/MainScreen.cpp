/*
 * Keeps the start screen in a single slot; showing it gets the view there, resets its run and only
 * then puts it on display.
 */
#include "screens/main/MainScreen.h"

#include "screens/ScreenNavigation.h"
#include "screens/main/UI_MAIN.h"

namespace screens {

UI_MAIN* MainScreenView() {
    return ScreenSlot<UI_MAIN>::Get();
}

void ShowMainScreen() {
    UI_MAIN& view = ScreenSlot<UI_MAIN>::Make();
    view.ResetForShow();
    ShowAsScreen(view);
}

void CloseMainScreen() {
    ScreenSlot<UI_MAIN>::Close();
}

void RegisterMainScreen() {
    SetScreenOpener(ScreenKind::Main, &ShowMainScreen);
}

} // namespace screens
