#include "download/ListPath.h"

namespace download {
namespace {

constexpr size_t kMaxNameBytes = 255;

} // namespace

bool IsSafeListPath(std::string_view path) {
    if (path.empty() || path.size() > 259)
        return false;
    if (path.front() == '/' || path.front() == '\\')
        path.remove_prefix(1);
    if (path.empty())
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // An empty part covers "//x" (absolute after the first separator), "a//b" and a
        // trailing separator (a folder, not a file).
        if (part.empty() || part == "." || part == ".." || part.size() > kMaxNameBytes)
            return false;
        for (char c : part) {
            if (static_cast<unsigned char>(c) < 0x20 || c == ':')
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string ToBackslashes(std::string_view rel) {
    std::string out(rel);
    for (char& c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
}

std::string JoinVehiclePath(std::string_view folder, std::string_view rel) {
    std::string out(folder);
    const bool folderEnds = !out.empty() && (out.back() == '/' || out.back() == '\\');
    const bool relStarts = !rel.empty() && (rel.front() == '/' || rel.front() == '\\');
    if (!folderEnds && !relStarts)
        out += '\\';
    out += rel;
    return ToBackslashes(out);
}

std::string VehicleRecordPath(std::string_view downloadFolder, std::string_view vehicleName,
                              std::string_view name) {
    std::string out(downloadFolder);
    if (!out.empty() && out.back() != '\\' && out.back() != '/')
        out += '\\';
    out += vehicleName;
    out += '_';
    out += name;
    return out;
}

} // namespace download
