#pragma once
// Connects the shell's reporting exit (app::ConfirmExitAndReport) to the service: after the
// user's Yes and the CRC save, the shell reports the result (unless the code is −1) and closes the
// session (when the token is not empty) through these hooks. The composition root calls this once
// at start. A report the server does not take is kept for the next run that reaches it.
#include <string>

namespace workflow {

void InstallSessionReportingHooks();

// Where the reports the server did not take wait (service/UnsentReports.h): beside the logs.
std::string UnsentReportsFolder();

// The run's result report, kept for the next run that reaches the server when this one does not
// take it. The caller sets the time limit.
void ReportResult(int code, const std::string& message);

} // namespace workflow
