#pragma once
// Where a vehicle's downloaded files and records stand below the download folder. The list-path
// guard and the separator rules are base/PathRules.
#include <string>
#include <string_view>

namespace download {

// folder + a separator when neither side has one + rel, with every "/" turned into "\\".
std::string JoinVehiclePath(std::string_view folder, std::string_view rel);

// The file beside the vehicle folder: D\F_name ("FileListMap.dat" → "D\\F_FileListMap.dat").
std::string VehicleRecordPath(std::string_view downloadFolder, std::string_view vehicleName,
                              std::string_view name);

} // namespace download
