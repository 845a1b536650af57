#pragma once
// The medium being updated, as one value: chosen once per run (by the drive chooser, the automatic
// rule or the drive selection dialog) and handed to everything that reads, prepares, copies to or
// records on the medium. Its identity tells whether the volume now answering at its root is still
// the one chosen: a card swapped for another at the same letter is a different medium.
#include "platform/Volumes.h"

#include <cstdint>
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
// "E: [NAVI]  14.83 GB" (as the drive lists show it): how the questions and messages name a medium.
std::string MediumName(const Medium& medium);
// True when the path (program form, or a host path) lies on the medium's volume.
bool MediumHoldsPath(const Medium& medium, std::string_view path);

} // namespace media
