#pragma once
// The removable-drive scan that every screen uses. User-interface thread only.
#include "media/DriveListSink.h"

namespace media {

// Rebuilds DetectedDrives() from the drives C: to Z: that are removable and answer both the
// free-space and the label query, adds one entry per drive to `list`, and applies the selection
// rule: one drive becomes Drives().selectedDrive; none empties selectedDrive and the medium's
// firmware and card versions; two or more leave the choice to the user. Returns the count.
int ScanRemovableDrives(DriveListSink& list);

// The main screen's variant: the current entry becomes the drive already selected when it is still
// there (the user's choice stands), else the first drive that holds "swversion\\swversion.info";
// one drive becomes selectedDrive (at most 15 characters); none empties only selectedDrive.
// Returns the count.
int ScanRemovableDrivesForMain(DriveListSink& list);

// After the main screen's scan: selectedDrive := the list's current drive (the first when none
// is current). True when that drive is removable, that is, the medium is usable.
bool SelectCurrentDrive(const DriveListSink& list);

} // namespace media
