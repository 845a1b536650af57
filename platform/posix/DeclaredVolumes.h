#pragma once
// Folders declared as volumes, one a line: "E: /tmp/card removable NAVI 16G"
// (letter, folder, type removable|fixed, optional label, optional capacity with a K/M/G/T suffix).
// A folder or label with blanks is written in double quotes; '#' starts a comment line. A relative
// folder is taken from the declaring file's folder.
#include "platform/Volumes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct DeclaredVolume {
    char letter = 0;
    std::string folder; // host path
    DriveType type = DriveType::Removable;
    std::string label;
    uint64_t capacity = 0; // 0: the free space of the folder's own file system
};

// Lines that do not parse are skipped; letters A–C are refused (C: is always "/").
std::vector<DeclaredVolume> ParseDeclaredVolumes(std::string_view text, const std::string& baseFolder);
// "16G" → 16 GiB; false when the text is not a size.
bool ParseCapacity(std::string_view text, uint64_t& out);

} // namespace platform::detail
