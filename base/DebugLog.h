#pragma once
// The plain debug log, program folder\__DEBUG__.txt: the first line of a run recreates it, each
// line is one appended write (so lines of concurrent threads never interleave), at most 1023
// characters of formatted text are kept. Returns 0 when the file could not be written.
#include <cstdarg>

int UI_DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
int UI_DebugLogV(const char* format, va_list args);

// Formats into at most 1023 characters (the logs' common cut).
int UI_FormatLogLine(char (&buffer)[1024], const char* format, va_list args);

// Tests: forget that the file was already recreated in this process.
void UI_ResetDebugLogForTest();
