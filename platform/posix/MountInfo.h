#pragma once
// Reading /proc/self/mountinfo: one entry per mount, with the kernel's octal escapes decoded.
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct MountEntry {
    std::string majorMinor; // "8:17"
    std::string root;       // the folder of the file system mounted here ("/" unless a bind mount)
    std::string mountPoint;
    std::string fsType;
    std::string source;    // "/dev/sdb1", "tmpfs", …
    bool readOnly = false; // the mount or its file system is read-only
};

// "\040" → ' ' and the like; anything that is not a three-digit octal escape stays as it is.
std::string DecodeOctalEscapes(std::string_view text);
// Lines that do not have the fields of a mount are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

} // namespace platform::detail
