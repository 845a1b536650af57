#pragma once
// Safe removal of a medium: its file system is unmounted and its drive powered off, after which
// the user may pull it out.
//
// - Only a volume the formatter would accept is ejected (see FormatRefusal): a removable medium
//   that holds nothing of "/", "/home" or the program.
// - A real device goes through the system's disk service, udisks2, on the system bus
//   ($DBUS_SYSTEM_BUS_ADDRESS when set): Filesystem.Unmount, then Drive.PowerOff when the drive
//   can power off. Nothing is unmounted while another volume of the same drive is still mounted.
// - A declared volume is ejected by a mark in "<declarations>.ejected" beside the declarations
//   file: from then on every process sees it gone, until the mark is deleted or its folder is
//   made anew.
// - Either way a medium with open files stays, and the processes holding them are named where
//   the system lets us see them.
//
// Blocks until the system answered (an unmount writes back what is still cached, which may take
// minutes on a slow card); call it from a worker thread under a window.
#include <string>

namespace platform {

enum class EjectStatus {
    kDone,               // unmounted (and powered off when the drive can be): it may be removed
    kBusy,               // files on it are open; holders names the processes when known
    kNotRemovable,       // not a removable medium, or one that holds the system or the program
    kNotFound,           // no volume with that letter, or the disk service does not know it
    kNotAuthorized,      // the system did not allow this user to unmount or power it off
    kNoService,          // no udisks2 on the system (or no system bus)
    kOtherVolumeMounted, // another volume of the same drive is mounted (holders names it)
    kFailed,             // anything else; detail says what the system answered
};

struct EjectOutcome {
    EjectStatus status = EjectStatus::kFailed;
    bool poweredOff = false; // kDone: the drive was powered off too (not every drive can be)
    std::string holders;     // kBusy: "sleep (PID 4242), bash (PID 17)"; kOtherVolumeMounted: mount points
    std::string detail;      // English, for the log: the system's own text or the refusal's reason
};

// Ejects the volume with that drive letter ('E' or 'e').
EjectOutcome EjectVolume(char letter);

// Short English name of a status, for logs and machine-readable output ("busy", "not-found", …).
const char* EjectStatusCode(EjectStatus status);

} // namespace platform
