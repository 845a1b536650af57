/*
 * Writes two logs that share one formatter. The plain log opens its file anew for each line, while
 * the timed log keeps one file open from OpenTimedLog to CloseTimedLog and drops file output
 * outside that span. LogBoth formats the same arguments once for each log. Separate mutexes guard
 * the plain log's restart and the timed log's file.
 */
#include "base/DebugLog.h"

#include "base/AppPaths.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace {
std::atomic<int> g_generation{0};
// Starts unequal to g_generation, so the first line of a run finds a difference and deletes the
// old file. The two then match until UI_ResetDebugLogForTest raises the generation.
int g_recreatedGeneration = -1;
std::mutex g_recreateMutex;
} // namespace

int UI_FormatLogLine(char (&buffer)[1024], const char* format, va_list args) {
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    // vsnprintf returns the length the whole text would have had: a message of 3000 characters
    // returns 3000 while the buffer holds 1023. Without the cut, callers would read past the
    // buffer.
    return n > 1023 ? 1023 : n;
}

void UI_ResetDebugLogForTest() {
    g_generation.fetch_add(1);
}

int UI_DebugLogV(const char* format, va_list args) {
    char line[1024];
    int n = UI_FormatLogLine(line, format, args);
    std::string path = UI_AppPath("\\__DEBUG__.txt");
    {
        // The first line of a run starts the file afresh.
        std::lock_guard lock(g_recreateMutex);
        // Test and delete share one lock, so a thread gets past this block only once the old file
        // has been dealt with, and no other thread's fresh line is deleted.
        if (g_recreatedGeneration != g_generation.load()) {
            g_recreatedGeneration = g_generation.load();
            platform::DeleteFile(path);
        }
    }
    std::string text(line, static_cast<size_t>(n));
    // Added even when the message already ends in a newline, which then leaves a blank line;
    // TimedLogV checks for that first.
    text += '\n';
    platform::File file;
    if (file.Open(path, platform::File::kAppend) != platform::kOk)
        return 0;
    return file.Write(text.data(), text.size()) == platform::kOk ? 1 : 0;
}

int UI_DebugLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = UI_DebugLogV(format, args);
    va_end(args);
    return r;
}

namespace base {
namespace {

std::mutex g_timedMutex;
platform::File g_timedFile;

} // namespace

void OpenTimedLog() {
    std::lock_guard lock(g_timedMutex);
    std::string path = UI_AppPath("\\debug_log.txt");
    // A log that is already open is left alone, so a second call does not truncate it. When the
    // file is absent the log stays off.
    if (g_timedFile.IsOpen() || !platform::PathExists(path))
        return;
    g_timedFile.Open(path, platform::File::kCreate);
}

void CloseTimedLog() {
    std::lock_guard lock(g_timedMutex);
    g_timedFile.Close();
}

static int TimedLogV(const char* format, va_list args) {
    char message[1024];
    int n = UI_FormatLogLine(message, format, args);
    std::string text(message, static_cast<size_t>(n));
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // Lines carry server and medium text; on a terminal their control characters must not act.
    platform::DebugEcho(platform::EscapeControls(text, true).c_str());

    std::lock_guard lock(g_timedMutex);
    // The echo has already happened by now, so 0 here means only that nothing went to the file.
    if (!g_timedFile.IsOpen())
        return 0;
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char prefix[64];
    // tm_mon counts from 0, hence the + 1: 5 March, 14:07:09 becomes "03-05 14h 07m 09s : ".
    snprintf(prefix, sizeof prefix, "%02d-%02d %02dh %02dm %02ds : ", local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    // Prefix and message in one write, so lines of concurrent threads stay whole.
    std::string line = prefix + text;
    return g_timedFile.Write(line.data(), line.size()) == platform::kOk ? 1 : 0;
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
    // Formatting uses up a va_list, so the second log needs its own copy, taken before the first
    // one reads args.
    va_copy(copy, args);
    TimedLogV(format, args);
    UI_DebugLogV(format, copy);
    va_end(copy);
    va_end(args);
}

} // namespace base
