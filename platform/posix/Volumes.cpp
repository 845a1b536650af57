// Volumes and drive letters: the API over the letter table, free space and labels.
#include "platform/Volumes.h"

#include "BlockDevices.h"
#include "VolumeTable.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {

namespace {

using detail::VolumeRecord;
using detail::VolumeTable;

// Only the first two characters are examined: "e", "e:" and "e:\docs" all give 'E', while "",
// "/mnt" and "ex" fail. The letter is written on success only.
bool LetterOf(std::string_view root, char& letter) {
    if (root.empty() || !std::isalpha(static_cast<unsigned char>(root[0])))
        return false;
    if (root.size() >= 2 && root[1] != ':')
        return false;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    return true;
}

// A malformed root stops at LetterOf and never reaches the table, so callers give the same answer
// for it as for a letter no volume holds.
bool FindRecord(std::string_view root, VolumeRecord& out) {
    char letter = 0;
    return LetterOf(root, letter) && VolumeTable::Instance().Find(letter, out);
}

// Bytes held by the files below a folder (links are not followed).
uint64_t FolderBytes(const std::string& folder, int depth = 0) {
    // Each level keeps its directory handle open while it descends, so this bound limits open
    // descriptors as well as stack use. Whatever lies deeper counts as zero.
    if (depth > 64)
        return 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    uint64_t total = 0;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // With lstat a symbolic link is neither a folder nor a regular file, so it adds nothing
        // and cannot lead the walk in a circle. An entry removed since readdir is passed over.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            total += FolderBytes(path, depth + 1);
        else if (S_ISREG(st.st_mode))
            total += static_cast<uint64_t>(st.st_size);
    }
    closedir(dir);
    return total;
}

} // namespace

// The snapshot is returned by value, so moving each info out of it leaves the table untouched.
std::vector<VolumeInfo> ListVolumes() {
    std::vector<VolumeInfo> out;
    for (VolumeRecord& r : VolumeTable::Instance().Snapshot(true))
        out.push_back(std::move(r.info));
    return out;
}

// Lower-case letters are accepted; out keeps its old content when no volume has the letter.
bool FindVolume(char letter, VolumeInfo& out) {
    VolumeRecord r;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (!VolumeTable::Instance().Find(letter, r))
        return false;
    out = std::move(r.info);
    return true;
}

DriveType GetDriveType(std::string_view root) {
    VolumeRecord r;
    return FindRecord(root, r) ? r.info.type : DriveType::NoRootDir;
}

Error GetFreeSpace(std::string_view root, FreeSpace& out) {
    out = {};
    VolumeRecord r;
    if (!FindRecord(root, r))
        return kPathNotFound;
    // A declared capacity is compared with the file sizes found by walking the whole folder, so
    // the cost grows with its content. With a capacity of 1000, 300 bytes used leave 700 free, and
    // 1200 used give 0 where an unsigned subtraction would wrap. A declared volume with capacity 0
    // goes on to statvfs.
    if (r.info.declared && r.capacity > 0) {
        const uint64_t used = FolderBytes(r.info.mountPoint);
        out.total = r.capacity;
        out.available = out.totalFree = used < r.capacity ? r.capacity - used : 0;
        return kOk;
    }
    struct statvfs s {};
    // The table still had the volume but its mount point has gone since: that is reported as a
    // drive that is not ready, not as an unknown path.
    if (statvfs(r.info.mountPoint.c_str(), &s) != 0)
        return errno == ENOENT ? kNotReady : ErrorFromErrno(errno);
    // statvfs counts blocks in f_frsize units; f_bsize stands in only when that is zero. With a
    // unit of 4096, 1000 blocks make 4096000 bytes. The counts are widened before multiplying so
    // that large volumes do not overflow narrower types. f_bavail leaves out blocks reserved for
    // root, f_bfree includes them.
    const uint64_t unit = s.f_frsize ? s.f_frsize : s.f_bsize;
    out.available = static_cast<uint64_t>(s.f_bavail) * unit;
    out.total = static_cast<uint64_t>(s.f_blocks) * unit;
    out.totalFree = static_cast<uint64_t>(s.f_bfree) * unit;
    return kOk;
}

Error GetVolumeLabel(std::string_view root, std::string& label) {
    label.clear();
    VolumeRecord r;
    if (!FindRecord(root, r))
        return kPathNotFound;
    if (r.info.declared) {
        label = VolumeTable::Instance().DeclaredLabel(r);
        return kOk;
    }
    struct stat st {};
    if (stat(r.info.mountPoint.c_str(), &st) != 0)
        return kNotReady;
    label = detail::LabelOfDevice(VolumeTable::Instance().Sources().devRoot, r.info.device);
    return kOk;
}

// Device and inode numbers are those of the mount point's top folder. After an unmount the same
// path shows the folder underneath, whose numbers differ, which is how StillAtMountPoint notices
// the change.
Error GetVolumeIdentity(std::string_view root, VolumeIdentity& out) {
    out = {};
    VolumeRecord r;
    if (!FindRecord(root, r))
        return kPathNotFound;
    struct stat st {};
    if (stat(r.info.mountPoint.c_str(), &st) != 0)
        return kNotReady;
    out.device = static_cast<uint64_t>(st.st_dev);
    out.inode = static_cast<uint64_t>(st.st_ino);
    out.mountPoint = r.info.mountPoint;
    out.declared = r.info.declared;
    out.hostDevice = r.info.declared ? r.info.mountPoint : r.info.device;
    return kOk;
}

// An identity that was never filled has an empty mount point and does not match.
bool StillAtMountPoint(const VolumeIdentity& identity) {
    struct stat st {};
    return !identity.mountPoint.empty() && stat(identity.mountPoint.c_str(), &st) == 0 &&
           static_cast<uint64_t>(st.st_dev) == identity.device &&
           static_cast<uint64_t>(st.st_ino) == identity.inode;
}

// A declared volume takes a new label as a format of a simulated card needs; a real device's label
// is written by the formatter, not here.
Error SetVolumeLabel(std::string_view root, std::string_view label) {
    VolumeRecord r;
    if (!FindRecord(root, r))
        return kPathNotFound;
    if (!r.info.declared)
        return kNotSupported;
    VolumeTable::Instance().SetLabelOverride(r.info.letter, std::string(label));
    return kOk;
}

void SetVolumeSources(const VolumeSources& sources) {
    VolumeTable::Instance().SetSources(sources);
}

void ResetDriveLetters() {
    VolumeTable::Instance().Reset();
}

} // namespace platform
