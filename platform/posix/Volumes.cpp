// Drive-letter table (first cut: only C: for "/"; the mount-table reader follows).
#include "platform/Volumes.h"

namespace platform {

std::vector<VolumeInfo> ListVolumes() {
    VolumeInfo c;
    c.letter = 'C';
    c.mountPoint = "/";
    c.type = DriveType::Fixed;
    return {c};
}

bool FindVolume(char letter, VolumeInfo& out) {
    for (const VolumeInfo& v : ListVolumes()) {
        if (v.letter == letter) {
            out = v;
            return true;
        }
    }
    return false;
}

DriveType GetDriveType(std::string_view root) {
    VolumeInfo v;
    if (root.empty() || !FindVolume(root[0], v)) return DriveType::NoRootDir;
    return v.type;
}

Error GetFreeSpace(std::string_view, FreeSpace& out) {
    out = {};
    return kNotSupported;
}

Error GetVolumeLabel(std::string_view, std::string& label) {
    label.clear();
    return kOk;
}

Error SetVolumeLabel(std::string_view, std::string_view) { return kNotSupported; }

void SetVolumeSources(const VolumeSources&) {}
void ResetDriveLetters() {}

}  // namespace platform
