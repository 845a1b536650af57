#pragma once
// Showing and closing the finish screen (UI_FINI). User-interface thread.
class UI_FINI;

namespace screens {

// Creates the screen once (its kind is fixed then) and shows and activates it.
void ShowFinishScreen();
// Destroys the screen and redraws; the caller shows the next one.
void CloseFinishScreen();
// The screen while it exists, else null.
UI_FINI* FinishScreenView();

// Registers ShowFinishScreen as the opener of ScreenKind::Finish.
void RegisterFinishScreen();

} // namespace screens
