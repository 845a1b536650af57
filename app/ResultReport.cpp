/*
 * Turns a run's outcome into the server's code and message; neither success nor failure means
 * cancelled.
 */
#include "app/ResultReport.h"

#include "app/FailureTexts.h"

namespace app {

ResultReport ResultReportFor(const UpdateOutcome& outcome) {
    if (outcome.Succeeded())
        return {1, kReportOk};
    if (outcome.Failed())
        return {0, ReportTextFor(outcome)};
    return {0, kReportCancelled};
}

} // namespace app
