#pragma once
// Every reason a run can fail for, and what each face says of it: the English line of the result
// report, the finish screen's line and advice, and mirevo-cli's code and message. The one place
// these live: the lookup is a switch without a default, so a reason added without its texts does
// not compile, and a test walks every reason through the window's texts, the report and the
// command line.
#include "app/UpdateOutcome.h"

#include <string>
#include <string_view>

namespace app {

struct FailureTexts {
    std::string_view report;       // to the server; "{good}", "{failed}" and "{listed}" are filled in
    std::string_view finishLine;   // the finish screen: what happened
    std::string_view finishAdvice; // the finish screen: what to do next
    std::string_view cliCode;      // mirevo-cli, in parentheses after its message
    std::string_view cliLine;      // mirevo-cli: what happened and what to do next
};

// kNone gives the texts of a failure without a known reason.
const FailureTexts& TextsFor(FailureReason reason);

// Every reason but kNone, for the tests that walk them all.
inline constexpr FailureReason kEveryFailureReason[] = {
    FailureReason::kLatestUnavailable, FailureReason::kDownloadIncomplete,
    FailureReason::kMediumTooSmall,    FailureReason::kMediumUnreadable,
    FailureReason::kFormatFailed,      FailureReason::kCopyIncomplete,
    FailureReason::kMediumChanged,     FailureReason::kDownloadFolderOnMedium,
    FailureReason::kMediumBusy,        FailureReason::kMediumWriteProtected,
    FailureReason::kClearFailed,       FailureReason::kListUnusable,
};

// The report's line for a failed outcome, its counts filled in.
std::string ReportTextFor(const UpdateOutcome& outcome);
// mirevo-cli's line for a reason: "message (code)".
std::string CliLineFor(FailureReason reason);

} // namespace app
