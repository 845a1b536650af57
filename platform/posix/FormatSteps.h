#pragma once
// The two ways a format is carried out, and the safety facts they rely on.
#include "platform/Format.h"

#include <string>

namespace platform::detail {

bool FormatDeclaredVolume(const VolumeInfo& volume, const FormatCommand& cmd, std::string* message);
bool FormatDeviceVolume(const VolumeInfo& volume, const FormatCommand& cmd, std::string* message);

// Runs one outside tool through the runner of SetFormatToolRunner.
// What the tool wrote is kept in `said` (when given), never in our own output.
int RunFormatTool(const std::vector<std::string>& argv, std::string* said = nullptr);

// Removes everything inside a host folder without following links; the folder stays.
bool EmptyHostFolder(const std::string& folder);

// The whole disk a device belongs to: "/dev/sdb1" → "sdb", "/dev/mmcblk0p1" → "mmcblk0".
std::string DiskOfDevice(const std::string& device);
// True when `path` is `folder` or lies below it (host paths, component boundary).
bool IsAtOrBelow(const std::string& path, const std::string& folder);
// The path with its links resolved and without a trailing '/' (as given when it cannot be resolved).
std::string Canonical(const std::string& path);

} // namespace platform::detail
