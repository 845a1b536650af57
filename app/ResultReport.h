#pragma once
// The result report a run's outcome makes: the code and the message sent to the server.
#include "app/UpdateOutcome.h"

#include <string>

namespace app {

// The code and message the result report sends for an outcome: 1 "I'm ok" for a success, 0 with
// the reason for a failure, 0 "The user canceled the download." otherwise.
struct ResultReport {
    int code = 0;
    std::string message;
};
ResultReport ResultReportFor(const UpdateOutcome& outcome);

inline constexpr const char* kReportOk = "I'm ok";
inline constexpr const char* kReportCancelled = "The user canceled the download.";
// The medium held the latest versions already (reported with code 1: nothing failed).
inline constexpr const char* kReportAlreadyCurrent = "The medium is already up to date.";

} // namespace app
