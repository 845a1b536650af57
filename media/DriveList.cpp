#include "media/DriveList.h"

#include "app/AppState.h"

#include <mutex>

namespace media {

std::vector<DetectedDrive>& DetectedDrives() {
    static std::vector<DetectedDrive> drives;
    return drives;
}

char TargetDriveLetter() {
    const std::string root = TargetDriveRoot();
    return root.empty() ? '\0' : root[0];
}

std::string TargetDriveRoot() {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex); // the selected and install drives
    return s.TargetRoot();
}

} // namespace media
