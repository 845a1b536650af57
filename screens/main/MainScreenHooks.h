#pragma once
// Where the start screen meets the program's services: the catalogue fetch routine and its
// message boxes and the program's end. Tests put fakes in it. User-interface thread.
#include <functional>
#include <string_view>

#include "workflow/WorkerThread.h"

namespace screens {

struct MainScreenHooks {
    // The fetch worker's routine; empty: the catalogue loader.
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

} // namespace screens
