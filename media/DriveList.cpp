/*
 * Holds the scan's drive list and answers which drive is the target. TargetDriveLetter goes
 * through TargetDriveRoot, which takes the mutex that TargetRoot needs held.
 */
#include "media/DriveList.h"

#include "media/ChosenDrives.h"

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
    ChosenDrives& d = Drives();
    std::lock_guard lock(d.mutex); // the selected and install drives
    return d.TargetRoot();
}

} // namespace media
