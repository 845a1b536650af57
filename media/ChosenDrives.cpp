#include "media/ChosenDrives.h"

namespace media {

std::string ChosenDrives::TargetRoot() const {
    return installDrive.empty() ? selectedDrive : std::string(1, installDrive[0]) + ":\\";
}

ChosenDrives& Drives() {
    static ChosenDrives drives;
    return drives;
}

} // namespace media
