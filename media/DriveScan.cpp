#include "media/DriveScan.h"

#include "media/ChosenDrives.h"
#include "media/DriveList.h"
#include "media/MediumRecordsRead.h"
#include "platform/Files.h"
#include "platform/Volumes.h"

#include <mutex>

namespace media {

namespace {

// Steps 1 and 2 of the scan: the list of drives, in letter order.
int CollectDrives(DriveListSink& list) {
    std::vector<DetectedDrive>& drives = DetectedDrives();
    drives.clear();
    list.ResetDrives();
    for (const platform::VolumeInfo& volume : platform::ListVolumes()) {
        if (volume.letter < 'C' || volume.letter > 'Z')
            continue; // A: and B: are never looked at
        if (volume.type != platform::DriveType::Removable)
            continue;
        const std::string root = std::string(1, volume.letter) + ":\\";
        platform::FreeSpace space;
        std::string label;
        if (platform::GetFreeSpace(root, space) != platform::kOk)
            continue; // a reader without a card
        if (platform::GetVolumeLabel(root, label) != platform::kOk)
            continue;
        drives.push_back(MakeDetectedDrive(root, label, space));
        list.AddDrive(drives.back().displayText, drives.back());
    }
    return static_cast<int>(drives.size());
}

const DetectedDrive* CurrentOrFirst(const DriveListSink& list) {
    const std::vector<DetectedDrive>& drives = DetectedDrives();
    if (drives.empty())
        return nullptr;
    const int current = list.CurrentDrive();
    if (current >= 0 && current < static_cast<int>(drives.size()))
        return &drives[current];
    return &drives.front();
}

} // namespace

int ScanRemovableDrives(DriveListSink& list) {
    const int count = CollectDrives(list);
    if (count == 1) {
        SelectDrive(CurrentOrFirst(list)->root);
    } else if (count == 0) {
        SelectDrive("");
        media::MediumRecordsRead& s = media::RecordsRead();
        std::lock_guard lock(s.mutex); // the medium's records
        s.firmwareVersion.clear();
        s.sdVersion.clear();
    }
    return count;
}

int ScanRemovableDrivesForMain(DriveListSink& list) {
    std::string chosen;
    {
        ChosenDrives& d = Drives();
        std::lock_guard lock(d.mutex); // the selected drive
        chosen = d.selectedDrive;
    }
    const int count = CollectDrives(list);
    const std::vector<DetectedDrive>& drives = DetectedDrives();
    // A drive the user chose (in the drive chooser or the selection dialog) stays the one updated;
    // only without a choice does the first medium with a record take the lead.
    int current = -1;
    for (size_t i = 0; i < drives.size() && current < 0; ++i) {
        if (!chosen.empty() && drives[i].root == chosen)
            current = static_cast<int>(i);
    }
    for (size_t i = 0; i < drives.size() && current < 0; ++i) {
        if (platform::PathExists(drives[i].root + "swversion\\swversion.info"))
            current = static_cast<int>(i);
    }
    if (current >= 0)
        list.SetCurrentDrive(current);
    if (count == 1) {
        SelectDrive(CurrentOrFirst(list)->root);
    } else if (count == 0) {
        SelectDrive("");
    }
    return count;
}

bool SelectCurrentDrive(const DriveListSink& list) {
    const DetectedDrive* drive = CurrentOrFirst(list);
    if (!drive)
        return false;
    SelectDrive(drive->root);
    return platform::GetDriveType(drive->root) == platform::DriveType::Removable;
}

} // namespace media
