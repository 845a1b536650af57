/*
 * Keeps the process-wide record of chosen drives, created on first use. SelectDrive takes its
 * mutex itself, while TargetRoot relies on the caller's lock and prefers the install drive's
 * letter.
 */
#include "media/ChosenDrives.h"

#include "platform/Text.h"

namespace media {

std::string ChosenDrives::TargetRoot() const {
    return installDrive.empty() ? selectedDrive : std::string(1, installDrive[0]) + ":\\";
}

ChosenDrives& Drives() {
    static ChosenDrives drives;
    return drives;
}

void SelectDrive(std::string_view root) {
    constexpr size_t kSelectedDriveBytes = 15;
    ChosenDrives& d = Drives();
    std::lock_guard lock(d.mutex); // the selected drive
    d.selectedDrive = platform::CutAtCharBoundary(root, kSelectedDriveBytes);
}

} // namespace media
