#pragma once
// The drives the user's choices name: the drive selected (whose records are read and compared)
// and the install drive (the one the update goes to), with the drive dialog's "all drives" tick.
// The drive scans, the chooser and the start controller write them on the user-interface thread;
// the controller's steps and the copy read them on their workers.
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace media {

struct ChosenDrives {
    std::string selectedDrive; // at most 15 characters, "E:\\"
    std::string installDrive;  // at most 259 characters, "E:"
    // The drive dialog offers fixed drives too, not only removable ones.
    std::atomic<int> allDrives{0};

    // The medium the update goes to: the install drive's root once one was chosen, else the
    // selected drive ("E:\\"; empty without either). The caller holds `mutex`.
    std::string TargetRoot() const;

    // Guards the two drives; every lock site says which of them it is after.
    std::mutex mutex;
};

// The accessor every subsystem uses.
ChosenDrives& Drives();

// Makes root the selected drive, cut to the record's 15 bytes (whole characters only).
void SelectDrive(std::string_view root);

} // namespace media
