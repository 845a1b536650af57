#pragma once
// One removable drive found by the scan, with the texts the drive lists show:
// "E:\ [NAVI] - 3.50 GB / 14.83 GB".
#include "platform/Volumes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

struct DetectedDrive {
    std::string root;        // "E:\\"
    std::string label;       // volume label, at most 259 bytes
    std::string totalText;   // "%.2f GB"
    std::string freeText;    // "%.2f GB", space available to this user
    std::string displayText; // "%s [%s] - %s / %s": root, label, free, total
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
};

// Whole megabytes (bytes >> 20 as a signed 32-bit value) / 1024 with two decimals: "14.83 GB".
std::string GigabyteText(uint64_t bytes);

DetectedDrive MakeDetectedDrive(std::string_view root, std::string_view label,
                                const platform::FreeSpace& space);

} // namespace media
