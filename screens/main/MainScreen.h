#pragma once
// Showing and closing the start screen (UI_MAIN). User-interface thread.
#include "screens/main/MainScreenHooks.h"

class UI_MAIN;

namespace screens {

// Creates the screen once and keeps it; every show starts a new catalogue fetch and a new
// five-second period.
void ShowMainScreen();
// Destroys the screen (the caller shows the next one).
void CloseMainScreen();
// The screen while it exists, else null.
UI_MAIN* MainScreenView();

// Registers ShowMainScreen as the opener of ScreenKind::Main.
void RegisterMainScreen();

} // namespace screens
