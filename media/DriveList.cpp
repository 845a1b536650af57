#include "media/DriveList.h"

#include "app/AppState.h"

#include <mutex>

namespace media {

std::vector<DetectedDrive>& DetectedDrives() {
    static std::vector<DetectedDrive> drives;
    return drives;
}

char TargetDriveLetter() {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex);
    if (!s.installDrive.empty())
        return s.installDrive[0];
    return s.selectedDrive.empty() ? '\0' : s.selectedDrive[0];
}

std::string TargetDriveRoot() {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex);
    if (!s.installDrive.empty())
        return std::string(1, s.installDrive[0]) + ":\\";
    return s.selectedDrive;
}

} // namespace media
