#pragma once
// What each medium worker hands back when it ends, as its own typed value: the format worker
// whether the medium was formatted, the clearing worker its result, the copy worker which files are
// on the medium and why the others are not. Each worker hands it to the sink it was started with; the
// update controller decides from it what the user and the server are told. The workers know nothing
// of the controller's states.
#include "media/Medium.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace media {

struct FormatOutcome {
    bool formatted = false;
    bool mediumChanged = false; // refused: another volume answers at the chosen medium's root
    Medium medium;              // formatted: the medium with its new file system, where it is now
};

// How a clearing ended.
enum class ClearResult {
    kNotRun, // no outcome at all: the clearing never reported
    kDone,
    kNoFreeSpaceInfo,
    kNotEnoughSpace,
    kMediumChanged, // refused, nothing deleted: the medium is not the chosen one
    kMediumBusy,    // refused, nothing deleted: another update is using the medium
    kNotCleared,    // something of the old update could not be removed
};

struct ClearOutcome {
    ClearResult result = ClearResult::kNotRun;
};

// Why a listed file is not on the medium.
enum class CopyFailure {
    kRefused,    // its path would leave the medium
    kCopyFailed, // the copy failed or its size differs from the list
    kFlushFailed,
    kDriveGone,     // the medium vanished before or during its copy
    kNotReached,    // the copy ended (medium gone, stopped) before this file
    kVerifyFailed,  // copied, but the medium gave other bytes (or none) when read back
    kSourceDamaged, // the downloaded file itself no longer matches the list: downloaded again next run
};

struct FailedCopy {
    std::string relativePath;
    CopyFailure why = CopyFailure::kCopyFailed;
};

struct InstallOutcome {
    int listed = 0;
    int good = 0;                   // files copied and checked
    std::vector<FailedCopy> failed; // every listed file that is not good, in list order
    bool stopped = false;           // quitting or StopAllWorkers
    bool driveGone = false;         // the install drive vanished, or another medium took its place
    bool mediumBusy = false;        // refused, nothing touched: another update is using the medium
    bool verified = false;          // every file was read back from the medium and matched the list
    bool recordsWritten = false;
    // The update is on the medium: every listed file good and the records written last.
    bool Complete() const { return !stopped && good == listed && recordsWritten; }
};

using MediaOutcome = std::variant<FormatOutcome, ClearOutcome, InstallOutcome>;

// Where a worker started for one run hands its outcome when it ends (on the worker's thread). A worker
// whose run was given up on hands nothing; an empty sink drops the outcome.
using OutcomeSink = std::function<void(const MediaOutcome& outcome)>;

} // namespace media
