#pragma once
// The exit a window-close asks for, made from the run as it stands: its times, the session's
// token and the last run's outcome. Here, above both, because the shell owns the exit and the
// service keeps the token and the times.
#include "app/Shell.h"

namespace workflow {

// CloseRequestFromTimes with the run's start and end times, the session token and the last run's
// outcome as they are now; with a medium found current (AppState::upToDate) and no run ended,
// 1 and kReportAlreadyCurrent.
app::ExitRequest CloseRequestNow();

} // namespace workflow
