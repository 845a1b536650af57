#pragma once
// Showing and leaving the start screen (UI_MAIN), and the points where the program's services
// meet it: the catalogue fetch, its message boxes and the program's end. User-interface thread.
#include <functional>
#include <string_view>

#include "workflow/WorkerThread.h"

class UI_MAIN;

namespace screens {

struct MainScreenHooks {
    // The fetch worker's routine (the catalogue loader).
    std::function<void(workflow::WorkerThread::Context&)> fetchCatalogue;
    // The server failure box with "다시 시도" and "종  료"; true to try again.
    std::function<bool(std::string_view title, std::string_view text)> askRetry;
    // The toolkit's message box (style as CMessageBoxDlg); its result (IDOK 1).
    std::function<int(std::string_view text, std::string_view title, int style)> popupMessage;
    // Ends the program when the user gives up after the server failure.
    std::function<void()> endProgram;
};
MainScreenHooks& MainHooks();
// Back to the program's own services (tests).
void ResetMainHooks();

// Creates the screen once and keeps it; every show starts a new catalogue fetch and a new
// five-second period.
void ShowMainScreen();
// Destroys the screen (the caller shows the next one).
void CloseMainScreen();
// Destroys the screen and goes on: to the update screen when the medium named a catalogue
// vehicle, else to the vehicle selection screen (only when the medium had a record).
void LeaveMainScreen();
// The screen while it exists, else null.
UI_MAIN* MainScreenView();

// Registers ShowMainScreen as the opener of ScreenKind::Main.
void RegisterMainScreen();

} // namespace screens
