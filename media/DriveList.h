#pragma once
// The drives found by the last scan (user-interface thread only), and the drive every medium
// operation works on (media/ChosenDrives.h).
#include "media/DetectedDrive.h"

#include <vector>

namespace media {

// Rebuilt by every scan, in scan order.
std::vector<DetectedDrive>& DetectedDrives();

// TargetDriveLetter: the first character of Drives().installDrive when it is set, else of
// Drives().selectedDrive; 0 when both are empty.
char TargetDriveLetter();
// The target as a drive root: "E:\\" from installDrive's letter, else selectedDrive unchanged.
std::string TargetDriveRoot();

} // namespace media
