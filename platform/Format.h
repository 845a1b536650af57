#pragma once
// Preparing a medium. The updater builds the formatter command line of its design,
// "format.com /FS:FAT32 /Y /V:<label> /Q E:", and this backend carries it out:
//
// - a declared (simulated) volume is emptied (its folder stays, links inside are removed, never
//   followed) and gets the new label;
// - a real removable device is unmounted, given a new FAT32 file system (udisks2's Block.Format,
//   or mkfs.fat -F 32 when running as root) and mounted again;
// - anything else is refused before any tool runs: a volume that is not removable, a device
//   (or a partition of a disk) that holds "/", "/home" or the program, a declared folder that
//   holds any of those or is a system folder.
//
// Also the medium's flush and link helpers that the copy and the clearing need.
#include "platform/Error.h"
#include "platform/Volumes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Exit codes of the formatter the updater was designed around.
constexpr int kFormatExitOk = 0;
constexpr int kFormatExitBadCommand = 1; // a command line this backend does not understand
constexpr int kFormatExitFailed = 4;     // refused, drive missing, or the format failed
constexpr int kFormatExitDeclined = 5;   // no "/Y": a format that would need a question

struct FormatCommand {
    char letter = 0;        // 'E'
    std::string fileSystem; // "FAT32"
    std::string label;      // may be empty
    bool quick = false;     // "/Q"
    bool confirmed = false; // "/Y"
};

// Parses "format.com /FS:FAT32 /Y /V: /Q E:" (options in any order, the program name
// case-insensitive). False when anything in the line is not understood.
bool ParseFormatCommand(std::string_view commandLine, FormatCommand& out);

// Carries out a formatter command line and waits for the end; returns the exit code above.
// *message (optional) receives what happened, for the caller's log.
int RunFormatCommand(std::string_view commandLine, std::string* message = nullptr);

// Empty when the volume may be formatted, else the reason it may not.
std::string FormatRefusal(const VolumeInfo& volume);

// The outside tools (umount, mount, mkfs.fat, udisksctl, gdbus) run through this; the default
// runs them and waits (RunAndWait). Tests put a recording runner here. nullptr restores it.
using FormatToolRunner = std::function<int(const std::vector<std::string>& argv)>;
void SetFormatToolRunner(FormatToolRunner runner);

// A FAT32 file system on a block device or an image file (host path). Returns mkfs.fat's exit
// code (-1 when it could not run). An empty label leaves the volume without one.
int MakeFat32(const std::string& hostDevice, std::string_view label);

// True for labels the FAT formatter can write: at most 11 characters of letters, digits, blank,
// '_' and '-'.
bool IsValidFatLabel(std::string_view label);

// Flushes a folder's own entries (files created, renamed or removed in it) to the device.
Error FlushFolder(std::string_view path);
// Test seam: makes the next FlushFolder of the process fail with `error` (the folder's entries did
// not reach the device). Fires once; kOk switches it off.
void InjectFolderFlushFault(Error error);
// True when the path itself is a symbolic link (the link is not followed).
bool IsSymbolicLink(std::string_view path);

} // namespace platform
