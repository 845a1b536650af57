#pragma once
// How the last update run ended: what the finish screen shows and what the result report tells the
// server. The update controller records it when a run ends (or fails and waits for a retry); the
// exits read it, so that a failure is never reported as "I'm ok".
#include <string>
#include <vector>

namespace app {

enum class OutcomeKind {
    kNone,           // no run has ended yet
    kCopied,         // every file is on the medium, checked, and its records are written
    kDownloadedOnly, // no medium: every file is in the download folder, checked
    kFailed,
};

// Why a run failed. Each reason has one English text for the server (below) and one Korean text
// for the user (the screens').
enum class FailureReason {
    kNone,
    kLatestUnavailable,  // the latest-version answer was empty or unusable
    kDownloadIncomplete, // listed files are missing or bad after the download
    kMediumTooSmall,     // the medium cannot take the update
    kMediumUnreadable,   // the medium's free space could not be read
    kFormatFailed,
    kCopyIncomplete,         // not every file reached the medium
    kMediumChanged,          // the medium is not the one chosen for this run any more
    kDownloadFolderOnMedium, // preparing the medium would destroy the copy's source
    kMediumBusy,             // another update is using the medium
    kMediumWriteProtected,   // the medium is mounted read-only: its write-protect switch is on
    kClearFailed,            // the old update could not be removed from the medium
    kListUnusable,           // the update's file lists could not be received, read or used
};

struct UpdateOutcome {
    OutcomeKind kind = OutcomeKind::kNone;
    FailureReason reason = FailureReason::kNone;
    std::vector<std::string> failedFiles; // relative paths, in list order
    int listed = 0;                       // files of the update
    int good = 0;                         // files checked good (downloaded, or on the medium)
    std::string mediumRoot;               // "E:\\" of the medium concerned; empty without one
    bool Succeeded() const { return kind == OutcomeKind::kCopied || kind == OutcomeKind::kDownloadedOnly; }
    bool Failed() const { return kind == OutcomeKind::kFailed; }
};

// Any thread.
void SetUpdateOutcome(const UpdateOutcome& outcome);
UpdateOutcome LastUpdateOutcome();
void ClearUpdateOutcome();

} // namespace app
