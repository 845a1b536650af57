#include "base/DebugLog.h"

#include "base/AppPaths.h"
#include "platform/Files.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace {
std::atomic<int> g_generation{0};
int g_recreatedGeneration = -1;
std::mutex g_recreateMutex;
} // namespace

int UI_FormatLogLine(char (&buffer)[1024], const char* format, va_list args) {
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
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
        if (g_recreatedGeneration != g_generation.load()) {
            g_recreatedGeneration = g_generation.load();
            platform::DeleteFile(path);
        }
    }
    std::string text(line, static_cast<size_t>(n));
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
