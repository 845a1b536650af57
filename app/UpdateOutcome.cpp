#include "app/UpdateOutcome.h"

#include <mutex>

namespace app {

namespace {

std::mutex g_mutex;
UpdateOutcome g_outcome;

std::string FailureText(const UpdateOutcome& o) {
    switch (o.reason) {
    case FailureReason::kLatestUnavailable:
        return "Update failed: the latest versions could not be read.";
    case FailureReason::kDownloadIncomplete:
        return "Update failed: " + std::to_string(o.failedFiles.size()) + " of " + std::to_string(o.listed) +
               " files missing or bad after the download.";
    case FailureReason::kMediumTooSmall:
        return "Update failed: not enough space on the medium.";
    case FailureReason::kMediumUnreadable:
        return "Update failed: the medium could not be read.";
    case FailureReason::kFormatFailed:
        return "Update failed: formatting the medium failed.";
    case FailureReason::kCopyIncomplete:
        return "Update failed: " + std::to_string(o.good) + " of " + std::to_string(o.listed) +
               " files copied to the medium.";
    case FailureReason::kMediumChanged:
        return "Update failed: the medium was changed during the update.";
    case FailureReason::kDownloadFolderOnMedium:
        return "Update failed: the download folder is on the medium.";
    case FailureReason::kMediumBusy:
        return "Update failed: another update is using the medium.";
    case FailureReason::kNone:
        break;
    }
    return "Update failed.";
}

} // namespace

void SetUpdateOutcome(const UpdateOutcome& outcome) {
    std::lock_guard lock(g_mutex);
    g_outcome = outcome;
}

UpdateOutcome LastUpdateOutcome() {
    std::lock_guard lock(g_mutex);
    return g_outcome;
}

void ClearUpdateOutcome() {
    SetUpdateOutcome({});
}

ResultReport ResultReportFor(const UpdateOutcome& outcome) {
    if (outcome.Succeeded())
        return {1, kReportOk};
    if (outcome.Failed())
        return {0, FailureText(outcome)};
    return {0, kReportCancelled};
}

} // namespace app
