/*
 * Takes a volume's identity once, in DescribeMedium, and lets the later checks compare it with
 * what is mounted now. SameMedium and MediumHoldsPath fetch an identity afresh and want it equal
 * as a whole, while FollowFormattedMedium compares the host device alone. MediumLock builds its
 * lock name from the same identity and shares one lock among its holders in this process.
 */
#include "media/Medium.h"

#include "media/DetectedDrive.h"
#include "platform/Paths.h"

#include <map>
#include <mutex>

namespace media {

Medium DescribeMedium(std::string_view root) {
    Medium m;
    if (root.size() < 2 || root[1] != ':')
        return m;
    const std::string driveRoot = std::string(root.substr(0, 2)) + "\\";
    platform::VolumeIdentity identity;
    if (platform::GetVolumeIdentity(driveRoot, identity) != platform::kOk)
        return m;
    // The root is filled in only once the identity is known, so a Medium that is not Empty() has
    // one. Both "E:" and "E:\\NAVI" end up as "E:\\".
    m.root = driveRoot;
    m.identity = identity;
    platform::GetVolumeLabel(driveRoot, m.label);
    platform::FreeSpace space;
    // A failed size query leaves totalBytes at 0; the medium still counts as found.
    if (platform::GetFreeSpace(driveRoot, space) == platform::kOk)
        m.totalBytes = space.total;
    return m;
}

bool SameMedium(const Medium& medium) {
    if (medium.Empty())
        return false;
    platform::VolumeIdentity now;
    return platform::GetVolumeIdentity(medium.root, now) == platform::kOk && now == medium.identity;
}

Medium FollowFormattedMedium(const Medium& before) {
    // Without the hostDevice test, two volumes whose device is unknown would compare equal as
    // empty strings.
    if (before.Empty() || before.identity.hostDevice.empty())
        return {};
    Medium now = DescribeMedium(before.root);
    return now.identity.hostDevice == before.identity.hostDevice ? now : Medium{};
}

bool WriteProtected(const Medium& medium) {
    platform::VolumeInfo volume;
    return !medium.Empty() && platform::FindVolume(medium.root[0], volume) && volume.readOnly;
}

bool MediumStillMounted(const Medium& medium) {
    return !medium.Empty() && platform::StillAtMountPoint(medium.identity);
}

std::string MediumName(const Medium& medium) {
    std::string name = medium.root.substr(0, 2);
    if (!medium.label.empty())
        name += " [" + medium.label + "]";
    return name + "  " + GigabyteText(medium.totalBytes);
}

bool MediumHoldsPath(const Medium& medium, std::string_view path) {
    if (medium.Empty() || path.empty())
        return false;
    const std::string root = platform::DriveRootOf(path);
    platform::VolumeIdentity holder;
    return !root.empty() && platform::GetVolumeIdentity(root, holder) == platform::kOk &&
           holder == medium.identity;
}

std::string MediumLockName(const Medium& medium) {
    const platform::VolumeIdentity& id = medium.identity;
    if (id == platform::VolumeIdentity{})
        return {};
    // Device 2049 and inode 1 give "medium-2049-1".
    return "medium-" + std::to_string(id.device) + "-" + std::to_string(id.inode);
}

bool MediumLock::Take(const Medium& medium) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<platform::RunLock>> held; // by this process
    const std::string name = MediumLockName(medium);
    if (name.empty())
        return true;
    // Held across both the lookup and TryAcquire, so two threads can't both find no lock and then
    // compete for the same name.
    std::lock_guard lock(mutex);
    // The map holds weak pointers, so the last MediumLock to go releases the lock. A new or
    // expired entry yields null here, which also drops whatever this object held before.
    m_held = held[name].lock();
    if (m_held)
        return true;
    auto taken = std::make_shared<platform::RunLock>();
    if (!taken->TryAcquire(name, platform::LockScope::kMachine))
        return false;
    held[name] = taken;
    m_held = std::move(taken);
    return true;
}

} // namespace media
