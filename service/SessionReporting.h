#pragma once
// The server session of a run: opened by the catalogue loader, reported and closed at exit.
#include <string>

namespace service {

// The member "x-access-token" of a session answer: its text, or empty when the answer is not JSON,
// lacks the member or holds it with another type.
std::string ParseSessionToken(const std::string& answer);

// NAVI_SVAPI_SESSION_CREATE with the installation identifier; stores the answer's token (or an
// empty one) in AppState and returns it.
std::string OpenSession(const std::string& uuid);

// The part of the reporting exit that follows the user's Yes, called by the shell's
// ConfirmExitAndReport after it saved the CRC cache: reports the result unless code is −1, then
// closes the session when the token is not empty. One attempt each; the answers are ignored.
void ReportAndCloseSession(int code, const std::string& message, const std::string& token);

} // namespace service
