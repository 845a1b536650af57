#include "media/DetectedDrive.h"

#include "platform/Text.h"

#include <cstdio>

namespace media {

namespace {
constexpr size_t kLabelBytes = 259;
}

std::string GigabyteText(uint64_t bytes) {
    // The drive lists were designed around a 32-bit megabyte count; it wraps above 2 PB, which no
    // memory card reaches.
    const int32_t megabytes = static_cast<int32_t>(bytes >> 20);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(megabytes) / 1024.0);
    return text;
}

DetectedDrive MakeDetectedDrive(std::string_view root, std::string_view label,
                                const platform::FreeSpace& space) {
    DetectedDrive d;
    d.root = std::string(root.substr(0, 3));
    d.label = platform::CutAtCharBoundary(label, kLabelBytes);
    d.totalBytes = space.total;
    d.freeBytes = space.available;
    d.totalText = GigabyteText(space.total);
    d.freeText = GigabyteText(space.available);
    d.displayText = d.root + " [" + d.label + "] - " + d.freeText + " / " + d.totalText;
    return d;
}

} // namespace media
