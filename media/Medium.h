#pragma once
// The medium being updated, as one value: chosen once per run (by the drive chooser, the automatic
// rule or the drive selection dialog) and handed to everything that reads, prepares, copies to or
// records on the medium. Its identity tells whether the volume now answering at its root is still
// the one chosen: a card swapped for another at the same letter is a different medium.
#include "platform/RunLock.h"
#include "platform/Volumes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace media {

struct Medium {
    std::string root; // "E:\\"
    std::string label;
    uint64_t totalBytes = 0;
    platform::VolumeIdentity identity;
    bool Empty() const { return root.empty(); }
};

// The volume at `root` ("E:\\" or "E:") as it is now; an empty Medium when none answers there.
Medium DescribeMedium(std::string_view root);
// True while the volume at medium.root is still the one described. False for an empty medium.
bool SameMedium(const Medium& medium);
// The medium after its format: the volume now at its letter, when it lives on the same device
// (the new file system may be mounted at a new place). Empty when another device or none is there.
Medium FollowFormattedMedium(const Medium& before);
// The same, by one look at the medium's mount point: between the files of a run that asked SameMedium
// at its start. A card pulled or changed there is seen; a letter moved elsewhere is left to SameMedium.
bool MediumStillMounted(const Medium& medium);
// True when the volume at the medium's root is mounted read-only (its write-protect switch is on):
// nothing can be formatted, cleared or copied there.
bool WriteProtected(const Medium& medium);
// "E: [NAVI]  14.83 GB" (as the drive lists show it): how the questions and messages name a medium.
std::string MediumName(const Medium& medium);
// True when the path (program form, or a host path) lies on the medium's volume.
bool MediumHoldsPath(const Medium& medium, std::string_view path);

// One update per medium at a time: a lock keyed by the medium's identity, held while a MediumLock
// that took it lives. Another process (a second updater or mirevo-cli, in any login and as any
// user) holding it refuses the update, and so does a lock that cannot be taken at all. Within one
// process the workers already run one at a time (a copy given up on stays stopped), so the lock is
// shared there. A medium without an identity (gone already) takes no lock: every operation on it
// fails anyway.
class MediumLock {
  public:
    bool Take(const Medium& medium); // false when another process holds the medium
  private:
    std::shared_ptr<platform::RunLock> m_held;
};
// The lock's name for the medium ("medium-<device>-<inode>"); empty without an identity.
std::string MediumLockName(const Medium& medium);
// What the refused update tells the user, and its English code.
inline constexpr const char* kMediumBusyText =
    "다른 업데이트가 이 이동식 저장매체를 사용하고 있습니다.\n그 업데이트가 끝난 뒤 다시 시도해 주십시오.";
inline constexpr const char* kMediumBusyCode = "medium busy";
// The notice when the medium vanished during the copy (pulled out, or another one put in its place).
inline constexpr const char* kMediumGoneText =
    "이동식 저장매체가 분리되었습니다.\n이동식 저장매체를 다시 연결한 후 재시도해 주십시오.";

} // namespace media
