#pragma once
// The exit a window-close asks for, made from the run as it stands: its times, the session's
// token and the last run's outcome. Here rather than in the shell because the token and the times
// are kept by this layer.
#include "app/Shell.h"

namespace service {

// CloseRequestFromTimes with the run's start and end times, the session token and the last run's
// outcome as they are now; with a medium found current (AppState::upToDate) and no run ended,
// 1 and kReportAlreadyCurrent.
app::ExitRequest CloseRequestNow();

} // namespace service
