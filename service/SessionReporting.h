#pragma once
// The end of a run's server session: the result reported, then the session closed.
#include <string>

namespace service {

// The part of the reporting exit that follows the user's Yes, called by the shell's
// ConfirmExitAndReport after it saved the CRC cache: reports the result unless code is −1, then
// closes the session when the token is not empty. One attempt each; the answers are ignored.
void ReportAndCloseSession(int code, const std::string& message, const std::string& token);

} // namespace service
