#pragma once
// The texts and percentages the update screen shows for the controller's counters. Pure
// functions, so each rule is tested on its own.
#include <cstdint>
#include <string>

namespace workflow {

// "%.0fByte" below 1024 bytes, "%.2fKB" below 1 MiB, "%.2fMB" below 1 GiB, else "%.2fGB".
std::string FormatSize(uint64_t bytes);

// "%d시간 %d분" from one hour on, "%d분 %d초" from one minute on, else "%d초".
std::string FormatRemainingTime(uint64_t seconds);

// "%.2f KB/sec,  %s" below 1 MiB per second, else "%.2f MB/sec,  %s", the remaining time last.
std::string FormatSpeedText(double bytesPerSecond, const std::string& remaining);

// part × 100 / whole as a whole number; 0 when whole is 0. May exceed 100 (the caller logs and
// clamps, see ClampPercent).
int Percent(uint64_t part, uint64_t whole);
// 0 … 100.
int ClampPercent(int percent);

// The part of a path after its last separator ("/" counts as "\\").
std::string BaseNameOf(const std::string& path);

} // namespace workflow
