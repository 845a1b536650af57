/*
 * Translates the results of clearing, formatting and copying into the failure reasons and the run
 * outcome that the medium phase returns. The functions keep no state.
 */
#include "workflow/medium/MediumOutcome.h"

namespace workflow {

app::FailureReason ReasonOf(media::ClearResult result) {
    switch (result) {
    case media::ClearResult::kDone:
        return app::FailureReason::kNone;
    case media::ClearResult::kNotEnoughSpace:
        return app::FailureReason::kMediumTooSmall;
    case media::ClearResult::kMediumChanged:
        return app::FailureReason::kMediumChanged;
    case media::ClearResult::kMediumBusy:
        return app::FailureReason::kMediumBusy;
    case media::ClearResult::kNotCleared:
        return app::FailureReason::kClearFailed;
    // No default label, so a compiler can warn when a new result has no case. These two leave the
    // switch and count as an unreadable medium.
    case media::ClearResult::kNoFreeSpaceInfo:
    case media::ClearResult::kNotRun:
        break;
    }
    return app::FailureReason::kMediumUnreadable;
}

app::FailureReason ReasonOf(const media::FormatOutcome& outcome) {
    if (outcome.formatted)
        return app::FailureReason::kNone;
    // A changed medium wins over the general format failure.
    return outcome.mediumChanged ? app::FailureReason::kMediumChanged : app::FailureReason::kFormatFailed;
}

app::UpdateOutcome OutcomeOfCopy(const media::InstallOutcome& copy, const std::string& mediumRoot) {
    app::UpdateOutcome result;
    result.listed = copy.listed;
    result.good = copy.good;
    result.mediumRoot = mediumRoot;
    if (copy.Complete()) {
        result.kind = app::OutcomeKind::kCopied;
        return result;
    }
    result.kind = app::OutcomeKind::kFailed;
    // A busy medium is named as the reason first; the failed files are listed either way.
    result.reason = copy.mediumBusy ? app::FailureReason::kMediumBusy : app::FailureReason::kCopyIncomplete;
    for (const media::FailedCopy& f : copy.failed)
        result.failedFiles.push_back(f.relativePath);
    return result;
}

} // namespace workflow
