#pragma once
// Volumes and drive letters. Every mounted volume that holds a real file system has a letter:
// C: is "/", the others get letters from D: on in order of first sight and keep them while they
// stay mounted. Folders declared in the file named by $MIREVO_VOLUMES are volumes too.
#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class DriveType {
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
    Unknown = 0
};

struct VolumeInfo {
    char letter = 0;        // 'C' … 'Z'
    std::string mountPoint; // host path
    std::string device;     // host device ("/dev/sdb1"), empty for declared volumes
    std::string fsType;     // "vfat", "ext4", …
    DriveType type = DriveType::Unknown;
    bool declared = false; // from $MIREVO_VOLUMES
    bool readOnly = false; // mounted read-only (a card's write-protect switch makes it so)
};

struct FreeSpace {
    uint64_t available = 0; // to this user
    uint64_t total = 0;
    uint64_t totalFree = 0;
};

// What tells a mounted volume from another that later takes the same letter: the device number
// and inode of its root folder, and where it is mounted (a declared volume's folder). Two answers
// are equal only while the same volume stays mounted at the same place.
struct VolumeIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string mountPoint;
    bool declared = false;
    // What the volume lives on: the device ("/dev/sdb1"), a declared volume's folder. It outlasts
    // a format, which writes a new file system that may be mounted at a new place.
    std::string hostDevice;
    bool operator==(const VolumeIdentity&) const = default;
};

// Reads the mount table afresh and returns the lettered volumes, in letter order.
std::vector<VolumeInfo> ListVolumes();
// The volume with that letter; false when none.
bool FindVolume(char letter, VolumeInfo& out);

DriveType GetDriveType(std::string_view root); // "E:\\" or "E:"; NoRootDir when unknown
Error GetFreeSpace(std::string_view root, FreeSpace& out);
Error GetVolumeLabel(std::string_view root, std::string& label);
// kPathNotFound when no volume has the root's letter, kNotReady when its root cannot be read.
Error GetVolumeIdentity(std::string_view root, VolumeIdentity& out);
// The volume identified as `identity` still answers at its mount point, by one look at the mount
// point (the mount table is not read again): the check between the files of one run, after a
// full GetVolumeIdentity at its start.
bool StillAtMountPoint(const VolumeIdentity& identity);
Error SetVolumeLabel(std::string_view root, std::string_view label);

// Test seams: read the mount table, sysfs and the declarations from other places.
struct VolumeSources {
    std::string mountInfoPath = "/proc/self/mountinfo";
    std::string sysfsRoot = "/sys";
    std::string declaredPath;     // empty: $MIREVO_VOLUMES
    std::string devRoot = "/dev"; // for the /dev/disk/by-label links
};
void SetVolumeSources(const VolumeSources& sources);
void ResetDriveLetters(); // forget every assigned letter (tests)

} // namespace platform
