#pragma once
// What the finish screen says: the headline and the explanation lines for each outcome, and the
// list of the files that failed.
#include "app/UpdateOutcome.h"
#include "screens/finish/SafeRemoval.h"

#include <string>
#include <string_view>
#include <vector>

namespace screens {

enum class FinishKind {
    CopiedToMedium, // the update is on the medium
    PcOnly,         // only the download to the PC was done
    Failed,         // the update did not reach the medium; a retry is offered
};

// The kind of an outcome. A run that recorded none (the screen shown without one) is never told as
// a success: with a selected medium it counts as failed, without one as a download to the PC.
FinishKind FinishKindOf(const app::UpdateOutcome& outcome, bool driveSelected);

std::string_view FinishHeadline(FinishKind kind);
std::vector<std::string_view> FinishExplanation(FinishKind kind, app::FailureReason reason);
// "실패한 파일: 3개" and the first `shown` paths ("NAVI/a.dat"), then "외 N개" for the rest; empty
// without files.
std::vector<std::string> FailedFileLines(const std::vector<std::string>& files, size_t shown);
// What the screen says about removing the medium: before the user asks, while it runs, and what
// came of it (with what to do next when it could not be removed).
std::vector<std::string> SafeRemovalLines(SafeRemoval::State state, const platform::EjectOutcome& outcome);

} // namespace screens
