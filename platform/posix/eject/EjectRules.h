#pragma once
// The decisions of a safe removal, apart from the system calls that carry them out: which way a
// volume goes, what the disk service's objects say about it, and what its errors mean.
#include "platform/Eject.h"
#include "platform/Volumes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

enum class EjectRoute {
    kRefused,  // status and reason say why
    kDeclared, // a simulated card: marked ejected
    kUdisks,   // a real device: the disk service unmounts it
};
struct EjectDecision {
    EjectRoute route = EjectRoute::kRefused;
    EjectStatus status = EjectStatus::kDone;
    std::string reason;
};
// found: a volume has the letter; refusal: FormatRefusal's answer for it (empty: allowed).
EjectDecision DecideEjectRoute(bool found, const VolumeInfo& volume, const std::string& refusal);

// What udisks2 publishes about block devices and drives (from its object manager).
struct UdisksBlock {
    std::string object;                   // "/org/freedesktop/UDisks2/block_devices/sdb1"
    std::string drive;                    // its drive's object, "/" when it has none
    std::vector<std::string> mountPoints; // empty: no file system, or not mounted
};
struct UdisksDrive {
    std::string object;
    bool canPowerOff = false;
};
struct UdisksView {
    std::vector<UdisksBlock> blocks;
    std::vector<UdisksDrive> drives;
};

struct UdisksPlan {
    EjectStatus status = EjectStatus::kDone; // kDone: go ahead; kNotFound; kOtherVolumeMounted
    std::string block;                       // the file system to unmount
    std::string powerOff;                    // the drive to power off afterwards; empty: none
    std::string others;                      // kOtherVolumeMounted: their mount points
};
UdisksPlan PlanUdisksEject(const UdisksView& view, const std::string& mountPoint);

// The status a D-Bus error name of udisks2 (or of the bus) stands for. An unmount answered with
// "not mounted" has nothing left to do: kDone.
EjectStatus StatusOfUdisksError(std::string_view errorName);

} // namespace platform::detail
