#pragma once
// The process-wide drive-letter table: mounted block-device file systems plus declared folders.
//
// Which mounts get a letter: "/" is always C:. Any other mount gets one when its source is a block
// device ("/dev/…") and its type is not a read-only package image (squashfs) or a FUSE file system
// without a block device; pseudo file systems (proc, sysfs, tmpfs, cgroup, devpts, overlay, …)
// never have a block-device source, so they are left out by the same rule. A file system mounted
// more than once (bind mounts, the same device at two places) is lettered at its first mount only,
// and a mount point that is a file (a bound /etc/hosts) never is. Later mounts still translate:
// their paths fall under the volume that holds the mount point.
//
// Letters: D: onwards, lowest free letter at first sight, kept while the mount stays; a device
// mounted again takes back its last letter when that is free (the card udisks2 mounts at a new
// place after a format stays the drive it was); a declared
// folder takes its declared letter while the folder exists, and a mounted volume holding that
// letter moves to another.
#include "platform/Volumes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::detail {

struct VolumeRecord {
    VolumeInfo info;
    std::string declaredLabel;
    uint64_t capacity = 0; // declared volumes: 0 means "the folder's own file system"
};

class VolumeTable {
  public:
    static VolumeTable& Instance();

    // force: read the mount table even when the kernel reports no change.
    std::vector<VolumeRecord> Snapshot(bool force);
    bool Find(char letter, VolumeRecord& out);
    void SetSources(const VolumeSources& sources);
    VolumeSources Sources();
    void Reset();
    // A declared volume's label: the last one set (by any process, kept in "<declarations>.labels"
    // beside the declarations file; in this process's memory when that file cannot be written),
    // else the declared one.
    std::string DeclaredLabel(const VolumeRecord& record);
    void SetLabelOverride(char letter, const std::string& label);
    // Ejects a declared volume: marks it in "<declarations>.ejected" (see EjectedMarks.h).
    // kPathNotFound when no present declared volume has that letter.
    Error MarkEjected(char letter);
    // The declared folders that exist now (a declared card is "inserted" while its folder exists
    // and was not ejected).
    std::vector<std::string> DeclaredFolders();

  private:
    struct RealMount {
        std::string key;
        VolumeInfo info;
    };
    bool MountTableChanged();
    void ReadMounts();
    std::vector<VolumeRecord> Merge();

    std::mutex m_mutex;
    VolumeSources m_sources;
    int m_watchFd = -1;
    bool m_haveMounts = false;
    VolumeInfo m_root;
    std::vector<RealMount> m_mounts;
    std::map<char, std::string> m_assigned;              // letter → mount key
    std::map<std::string, char> m_lastLetter;            // device → the letter it had last
    std::map<std::string, std::string> m_labelOverrides; // "E\tfolder" → label
};

} // namespace platform::detail
