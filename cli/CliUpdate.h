#pragma once
// The steps that download and install share: the vehicle chosen from the server's catalogue, its
// latest update and its file lists, compared with the download folder.
#include "app/UpdateOutcome.h"
#include "cli/CliReport.h"
#include "download/FetchFileLists.h"

#include <string>

namespace cli {

class CliSession;

// −1 after reporting why on the job; 0 when every listed file is downloaded and checked; 1 when
// files are still to download. totals receives the lists' numbers; failure, on −1, the reason the
// server is told (kNone when there is nothing to tell it: no session, an unknown vehicle, Ctrl-C).
int FetchUpdate(const std::string& model, const std::string& submodel, const CliSession& session,
                CliReport& report, size_t job, download::FileListTotals& totals, app::FailureReason& failure);

// Installs the handler through which the download engine's messages reach the debug log (and
// standard error with --verbose) rather than the caller: the commands say what failed themselves.
void QuietEngineMessages();

} // namespace cli
