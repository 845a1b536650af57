#pragma once
// Paths that come from a server list name a place below the vehicle folder. These helpers keep
// them there: a path is refused before any file is touched when it could leave the folder.
#include <string>
#include <string_view>

namespace download {

// True when the list path is a plain relative path: one optional leading "/" or "\\", then
// non-empty components that are not "." or "..", no drive prefix or other ":", no control
// characters, at most 259 characters in all and at most 255 bytes per component (the longest
// name a file system holds).
bool IsSafeListPath(std::string_view path);

// folder + a separator when neither side has one + rel, with every "/" turned into "\\".
std::string JoinVehiclePath(std::string_view folder, std::string_view rel);

// rel with every "/" turned into "\\".
std::string ToBackslashes(std::string_view rel);

// The file beside the vehicle folder: D\F_name ("FileListMap.dat" → "D\\F_FileListMap.dat").
std::string VehicleRecordPath(std::string_view downloadFolder, std::string_view vehicleName,
                              std::string_view name);

} // namespace download
