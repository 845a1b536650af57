/*
 * Builds local paths by joining text alone; neither function looks at the disk or checks the
 * parts.
 */
#include "download/ListPath.h"

#include "base/PathRules.h"

namespace download {

std::string JoinVehiclePath(std::string_view folder, std::string_view rel) {
    std::string out(folder);
    const bool folderEnds = !out.empty() && (out.back() == '/' || out.back() == '\\');
    const bool relStarts = !rel.empty() && (rel.front() == '/' || rel.front() == '\\');
    // An empty folder has no separator either, so "" with "a/b" gives "\a\b".
    if (!folderEnds && !relStarts)
        out += '\\';
    out += rel;
    return base::ToBackslashes(out);
}

std::string VehicleRecordPath(std::string_view downloadFolder, std::string_view vehicleName,
                              std::string_view name) {
    std::string out(downloadFolder);
    // Here an empty folder adds no separator: the result begins with vehicleName. Slashes in the
    // parts stay unconverted.
    if (!out.empty() && out.back() != '\\' && out.back() != '/')
        out += '\\';
    out += vehicleName;
    out += '_';
    out += name;
    return out;
}

} // namespace download
