#pragma once
// What sysfs and udev's /dev/disk links tell about a mounted block device.
#include "platform/Volumes.h"

#include <string>

namespace platform::detail {

// Removable when the disk's "removable" flag is 1 or when it is an SD/MMC card (mmcblk*); Fixed
// otherwise, whatever bus it hangs off (a USB hard disk is fixed).
DriveType ClassifyBlockDevice(const std::string& sysfsRoot, const std::string& majorMinor,
                              const std::string& source);
// The label udev published for the device (/dev/disk/by-label), empty when it has none.
std::string LabelOfDevice(const std::string& devRoot, const std::string& source);

} // namespace platform::detail
