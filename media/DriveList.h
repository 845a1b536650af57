#pragma once
// The drives found by the last scan, and the drive every medium operation works on.
// User-interface thread only.
#include "media/DetectedDrive.h"

#include <vector>

namespace media {

// AppState::detectedDrives: rebuilt by every scan, in scan order.
std::vector<DetectedDrive>& DetectedDrives();

// TargetDriveLetter: the first character of AppState::installDrive when it is set, else of
// AppState::selectedDrive; 0 when both are empty.
char TargetDriveLetter();
// The target as a drive root: "E:\\" from installDrive's letter, else selectedDrive unchanged.
std::string TargetDriveRoot();

} // namespace media
