#pragma once
// Formatting the medium as FAT32 on a worker thread. The outcome arrives as a FormatOutcome at the
// sink the worker was started with.
#include "media/MediaOutcomes.h"
#include "media/Medium.h"
#include "media/WorkerSlot.h"

#include <string>
#include <string_view>

namespace media {

// True for "FAT", "FAT32", "EXFAT" and "NTFS" (exact, case-sensitive).
bool IsKnownFileSystem(std::string_view name);

// "format.com /FS:<fs> /Y /V:<label>[ /Q] <letter>:"
std::string BuildFormatCommandLine(char letter, std::string_view label, std::string_view fileSystem,
                                   bool quick);

// Runs the formatter for the drive; true when it ended with exit code 0. A letter outside A–Z /
// a–z or an unknown file system returns false without running anything.
bool FormatDrive(char letter, std::string_view label, std::string_view fileSystem, bool quick);

// Formats the medium as FAT32 unless the volume at its root is no longer the one chosen (another one
// is never formatted), and follows it to its new file system: the outcome's medium is the one to
// copy to. A medium that cannot be found on its device after the format counts as changed.
FormatOutcome FormatMedium(const Medium& medium);

// Starts FormatWorker for the medium unless a download is running or being stopped. Right before the
// formatter runs the worker checks that the volume at the medium's root is still the one chosen;
// another one is never formatted. The worker hands a FormatOutcome to the sink. A previous
// format that is still running is never doubled: the new request is then dropped (the running one
// reports its own end). False when nothing was started.
bool StartFormat(const Medium& medium, OutcomeSink sink);

WorkerSlot& FormatWorkerSlot();

// Test seam: what carries out the command line (default platform::RunFormatCommand).
using FormatCommandRunner = int (*)(std::string_view commandLine, std::string* message);
void SetFormatCommandRunner(FormatCommandRunner runner);

} // namespace media
