#pragma once
// Tells which mount points appeared or disappeared since the last look, for device arrival and
// removal. Polled from a timer (the screens' 250 ms tick) or watched on a thread of the caller's.
#include <string>
#include <vector>

namespace platform {

struct MountChanges {
    std::vector<std::string> added; // host mount points
    std::vector<std::string> removed;
    bool Any() const { return !added.empty() || !removed.empty(); }
};

class MountWatch {
  public:
    explicit MountWatch(std::string mountInfoPath = "/proc/self/mountinfo");
    // Compares the mount table (and the declared volumes) with the previous look.
    MountChanges Poll();
    // Waits up to timeoutMs for the kernel to signal a change of the mount table; true on change.
    bool Wait(int timeoutMs);

  private:
    std::string m_path;
    std::vector<std::string> m_last;
    bool m_primed = false;
};

// The mount points of a mountinfo text (octal escapes decoded), for tests and the tray.
std::vector<std::string> MountPointsOf(const std::string& mountInfoText);
// Mount points present in `now` and not in `before`.
std::vector<std::string> AddedMounts(const std::vector<std::string>& before,
                                     const std::vector<std::string>& now);

} // namespace platform
