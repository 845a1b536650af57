#pragma once
// Finds the media added since the last look, for the tray program's event-loop tick. The mount
// table (and the declared volumes, which change no mount table) is re-read every few ticks: a
// read of the table costs little, and the kernel's change signal would need a descriptor kept
// open across ticks.
#include "platform/MountWatch.h"

#include <string>
#include <vector>

namespace tray {

class DriveWatch {
  public:
    explicit DriveWatch(std::string mountInfoPath = "/proc/self/mountinfo", int ticksPerRescan = 10);

    // Takes the current table as the starting point: media present at start are not "added".
    void Prime();
    // Called on every tick: the mount points (host form) that appeared since the last re-read.
    std::vector<std::string> TakeAdded();

  private:
    platform::MountWatch m_watch;
    int m_ticksPerRescan;
    int m_ticks = 0;
};

} // namespace tray
