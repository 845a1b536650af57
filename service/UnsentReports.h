#pragma once
// Result reports the server did not take (it was slow, unreachable, or the program was closed
// offline), kept as files in a folder until a later run sends them: what the server is told of a
// run is never lost with the run. Each report is its own file, written whole before it counts and
// removed once the server took it.
#include <string>

namespace service {

// Keeps a result report's body (BuildResultBody) in the folder.
void KeepUnsentReport(const std::string& folder, const std::string& body);

// Sends the kept reports, oldest first, and removes each one the server took; stops at the first
// one it does not take (the rest wait for the next run). Returns how many were sent.
int SendKeptReports(const std::string& folder);

} // namespace service
