/*
 * Writes time-stamped lines to the log file and echoes each one to the platform's debug output.
 * OpenTimedLog() must have opened the file before lines reach it; until then, and after
 * CloseTimedLog(), they are only echoed. One mutex guards the file.
 */
#include "app/DebugLog.h"

#include "base/AppPaths.h"
#include "base/DebugLog.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace app {
namespace {

std::mutex g_mutex;
platform::File g_file;

} // namespace

void OpenTimedLog() {
    std::lock_guard lock(g_mutex);
    std::string path = UI_AppPath("\\debug_log.txt");
    // A second call while the file is open returns here, so it does not truncate the log.
    if (g_file.IsOpen() || !platform::PathExists(path))
        return;
    g_file.Open(path, platform::File::kCreate);
}

void CloseTimedLog() {
    std::lock_guard lock(g_mutex);
    g_file.Close();
}

static int TimedLogV(const char* format, va_list args) {
    char message[1024];
    int n = UI_FormatLogLine(message, format, args);
    std::string text(message, static_cast<size_t>(n));
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // Lines carry server and medium text; on a terminal their control characters must not act.
    platform::DebugEcho(platform::EscapeControls(text, true).c_str());

    // Taken before the clock is read, so lines are stamped in the order they are written.
    std::lock_guard lock(g_mutex);
    if (!g_file.IsOpen())
        return 0;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char prefix[64];
    // tm_mon counts from 0, hence the + 1: 7 March at 14:05:09 gives "03-07 14h 05m 09s : ".
    snprintf(prefix, sizeof prefix, "%02d-%02d %02dh %02dm %02ds : ", local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    // Prefix and message in one write, so lines of concurrent threads stay whole.
    std::string line = prefix + text;
    return g_file.Write(line.data(), line.size()) == platform::kOk ? 1 : 0;
}

int TimedLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = TimedLogV(format, args);
    va_end(args);
    return r;
}

void LogBoth(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // TimedLogV() uses up args, so the second log needs its own copy.
    va_copy(copy, args);
    TimedLogV(format, args);
    UI_DebugLogV(format, copy);
    va_end(copy);
    va_end(args);
}

} // namespace app
