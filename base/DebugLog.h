#pragma once
// The program's two debug logs, both in the program folder.
//
// The plain log, __DEBUG__.txt: the first line of a run recreates it, each line is one appended
// write (so lines of concurrent threads never interleave), at most 1023 characters of formatted
// text are kept. Returns 0 when the file could not be written.
//
// The timed log, debug_log.txt, active only when that file exists at start; every message also
// goes to the debugger output of this platform (platform::DebugEcho).
#include <cstdarg>

int UI_DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
int UI_DebugLogV(const char* format, va_list args);

// Formats into at most 1023 characters (the logs' common cut).
int UI_FormatLogLine(char (&buffer)[1024], const char* format, va_list args);

// Tests: forget that the file was already recreated in this process.
void UI_ResetDebugLogForTest();

namespace base {

void OpenTimedLog(); // truncates debug_log.txt when it exists
void CloseTimedLog();
int TimedLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The common case: the same line to the timed log, then to the plain log.
void LogBoth(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace base
