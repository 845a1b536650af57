#pragma once
// The timed debug log, program folder\debug_log.txt, active only when that file exists at start;
// every message also goes to the debugger output of this platform (platform::DebugEcho). The plain log
// is UI_DebugLog (base/DebugLog.h).
#include <cstdarg>

namespace app {

void OpenTimedLog(); // truncates debug_log.txt when it exists
void CloseTimedLog();
int TimedLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The common case: the same line to the timed log, then to the plain log.
void LogBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace app
