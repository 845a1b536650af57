#pragma once
// The one wait popup of the program (DLG_WAIT_PROGRESS) and the operations the screens reach it
// through (ScreenNavigation's wait seams). User-interface thread only.
#include <string>

#include "screens/ScreenNavigation.h"

class DLG_WAIT_PROGRESS;

namespace screens {

// Opens the popup over the current view (kept with its texts when one is open already), sets
// its texts, closes it (giving the current-view role back), and tells whether one is open.
void OpenWaitPopupView(const std::string& line1, const std::string& line2, WaitClose close);
void SetWaitPopupTexts(const std::string& line1, const std::string& line2);
void CloseWaitPopupView();
bool IsWaitPopupViewOpen();
// The open popup, or null.
DLG_WAIT_PROGRESS* WaitPopupView();

// Plugs the operations above into the screens' navigation seams.
void RegisterWaitPopup();

} // namespace screens
