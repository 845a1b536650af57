#pragma once
// Connects the shell's reporting exit (app::ConfirmExitAndReport) to the service: after the
// user's Yes and the CRC save, the shell reports the result (unless the code is −1) and closes the
// session (when the token is not empty) through these hooks. The composition root calls this once
// at start.
namespace workflow {

void InstallSessionReportingHooks();

} // namespace workflow
