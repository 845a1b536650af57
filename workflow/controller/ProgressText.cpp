/*
 * Turns raw counters into display strings and bounded percentages, sharing no state between calls.
 * Units step by 1024, and each text is built in a fixed local buffer that snprintf cannot overrun.
 * The remaining time is formatted first and then passed into the speed text as its tail.
 */
#include "workflow/controller/ProgressText.h"

#include <cstdio>

namespace workflow {

std::string FormatSize(uint64_t bytes) {
    char text[64];
    const double b = static_cast<double>(bytes);
    // The unit is chosen before rounding, so 1048575 bytes still reads "1024.00KB".
    if (bytes < 1024ull)
        std::snprintf(text, sizeof text, "%.0fByte", b);
    else if (bytes < 1048576ull)
        std::snprintf(text, sizeof text, "%.2fKB", b / 1024.0);
    else if (bytes < 1073741824ull)
        std::snprintf(text, sizeof text, "%.2fMB", b / 1048576.0);
    else
        std::snprintf(text, sizeof text, "%.2fGB", b / 1073741824.0);
    return text;
}

std::string FormatRemainingTime(uint64_t seconds) {
    // Only the two largest units are shown: 3725 s gives 1 hour and 2 minutes, and the 5 s are
    // dropped.
    const uint64_t hours = seconds / 3600;
    const uint64_t minutes = (seconds / 60) % 60;
    const uint64_t rest = seconds % 60;
    char text[64];
    if (hours >= 1)
        std::snprintf(text, sizeof text, "%d시간 %d분", static_cast<int>(hours), static_cast<int>(minutes));
    else if (minutes >= 1)
        std::snprintf(text, sizeof text, "%d분 %d초", static_cast<int>(minutes), static_cast<int>(rest));
    else
        std::snprintf(text, sizeof text, "%d초", static_cast<int>(rest));
    return text;
}

std::string FormatSpeedText(double bytesPerSecond, const std::string& remaining) {
    char text[160];
    if (bytesPerSecond / 1048576.0 < 1.0)
        std::snprintf(text, sizeof text, "%.2f KB/sec,  %s", bytesPerSecond / 1024.0, remaining.c_str());
    else
        std::snprintf(text, sizeof text, "%.2f MB/sec,  %s", bytesPerSecond / 1048576.0, remaining.c_str());
    return text;
}

int Percent(uint64_t part, uint64_t whole) {
    if (whole == 0)
        return 0;
    // part × 100 overflows only beyond 184 PB; such a value is far above 100 % anyway.
    const uint64_t p = part > UINT64_MAX / 100 ? part / (whole / 100 + 1) : part * 100 / whole;
    // The cap keeps the narrowing to int in range when whole is tiny against part.
    return p > 1000000 ? 1000000 : static_cast<int>(p);
}

int ClampPercent(int percent) {
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

std::string BaseNameOf(const std::string& path) {
    // A path ending in a separator yields an empty name.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace workflow
