// mirevo-cli download [--parallel N] MODEL SUBMODEL: brings D\F up to date with the vehicle's
// latest update. Downloads only what is missing or damaged (N files at once; default: the
// PARALLEL_DOWNLOADS setting), resumes partial files, checks every file by size and CRC-32;
// Ctrl-C or SIGTERM ends the transfers between chunks (exit code 1), and running the command
// again resumes.
#include "app/AppState.h"
#include "app/Settings.h"
#include "cli/CliCommand.h"
#include "cli/CliProgress.h"
#include "cli/CliSession.h"
#include "download/CCachedCRCChecker.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/FetchFileLists.h"
#include "platform/Console.h"
#include "service/ServiceApi.h"
#include "uikit/util/UiClock.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"
#include "workflow/versions/VersionRecord.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace cli {
namespace {

struct Progress {
    std::atomic<uint64_t> received{0};
    std::atomic<int> filesDone{0};
    std::mutex mutex;
    std::string currentFile;
    std::vector<std::string> failed;
};
Progress* g_progress = nullptr;

const char* FileFailure(int result) {
    switch (result) {
    case download::DL_ERR_CRC:
        return " (CRC differs)";
    case download::DL_ERR_SIZE:
        return " (size differs)";
    case download::DL_ERR_REFUSED:
        return " (the list gives a path or size that cannot be stored)";
    default:
        return " (failed)";
    }
}

void OnEvent(int event, uint32_t low, uint32_t high, const char* text) {
    Progress& p = *g_progress;
    const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
    if (event == download::DL_EVT_BYTES) {
        p.received += value;
    } else if (event == download::DL_EVT_TOTAL && text) {
        std::lock_guard lock(p.mutex);
        p.currentFile = text;
    } else if (event == download::DL_EVT_FILE_DONE) {
        if (value == download::DL_OK || value == download::DL_FILE_DONE_PAUSED) {
            ++p.filesDone;
        } else {
            std::lock_guard lock(p.mutex);
            p.failed.push_back(std::string(text ? text : "") + FileFailure(static_cast<int>(value)));
        }
    } else if (event == download::DL_EVT_ERROR) {
        std::lock_guard lock(p.mutex);
        p.failed.push_back(std::string(text ? text : "") + " (transfer failed: " +
                           std::to_string(static_cast<int32_t>(low)) + ")");
    }
}

void DrawProgress(Progress& p, uint64_t total, uint64_t present, double seconds, bool terminal, std::ostream& out) {
    const uint64_t done = present + p.received.load();
    const double speed = seconds > 0 ? static_cast<double>(p.received.load()) / seconds : 0;
    const double remaining = speed > 0 && total > done ? static_cast<double>(total - done) / speed : 0;
    std::string file;
    {
        std::lock_guard lock(p.mutex);
        file = cli::FileNameOf(p.currentFile);
    }
    char middle[96];
    std::snprintf(middle, sizeof middle, "%.2f MB/s  %.0f s left", speed / 1048576.0, remaining);
    cli::PrintProgressLine(out, terminal, done, total, middle, file);
}

// The vehicle's rows in the catalogue become the current selection (and so the folder name F).
bool SelectVehicle(const std::string& model, const std::string& submodel, const std::string& token) {
    const std::vector<workflow::ModelEntry> models = workflow::ParseModelList(service::NAVI_SVAPI_MODEL_LIST(token));
    for (const workflow::ModelEntry& m : models) {
        for (const workflow::SubmodelEntry& s : m.submodels) {
            if (m.code == model && s.code == submodel) {
                workflow::SetSelection(workflow::SelectionFromRows(m, s));
                return true;
            }
        }
    }
    return false;
}

int WaitForBatch(Progress& progress, CliContext& context, uint64_t total, uint64_t present) {
    const bool terminal = !context.json && platform::IsTerminal(1);
    const auto start = std::chrono::steady_clock::now();
    auto lastDraw = start;
    while (!download::WaitDownloadBatch(250)) {
        if (platform::InterruptRequested())
            UI_SetQuit(1);
        const auto now = std::chrono::steady_clock::now();
        if (!context.json && (terminal || now - lastDraw > std::chrono::seconds(5))) {
            DrawProgress(progress, total, present, std::chrono::duration<double>(now - start).count(), terminal,
                         context.out);
            lastDraw = now;
        }
    }
    if (terminal)
        context.out << "\n";
    download::CrcCache().Save();
    return 0;
}

constexpr const char* kUsage = "download [--parallel N] MODEL SUBMODEL";

// "--parallel N" (1 … kMaxParallelDownloads) sets the transfers at once for this run; false for a
// malformed line. The words that remain are left in `rest`.
bool TakeParallel(const std::vector<std::string>& args, std::vector<std::string>& rest) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--parallel") {
            rest.push_back(args[i]);
            continue;
        }
        if (++i >= args.size())
            return false;
        const std::string& text = args[i];
        int n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error != std::errc() || end != text.data() + text.size() || n < 1 ||
            n > app::kMaxParallelDownloads)
            return false;
        app::App().settings.parallelDownloads = n;
    }
    return true;
}

int RunDownload(const std::vector<std::string>& words, CliContext& context) {
    std::vector<std::string> args;
    if (!TakeParallel(words, args) || args.size() != 2)
        return UsageError(context, kUsage);
    if (app::App().settings.serverUrl.empty())
        return Fail(context, "no update server: set UPDATE_SERVER_URL or pass --server HOST[:PORT]");
    CliSession session;
    if (session.Token().empty())
        return Fail(context, "the update server opened no session");
    app::App().accessToken = session.Token();
    if (!SelectVehicle(args[0], args[1], session.Token()))
        return Fail(context, "no vehicle " + args[0] + " " + args[1] + " in the catalogue");
    if (workflow::RefreshLocalVersionRecord() != 1 || app::App().latest.updateId.empty())
        return Fail(context, "no latest version for " + args[0] + " " + args[1]);
    workflow::InstallVehicleNameProvider();
    platform::InstallInterruptFlag();

    download::FileListTotals totals;
    const int fetched = download::FetchFileLists(&totals);
    if (fetched < 0)
        return Fail(context, "the file lists could not be fetched");
    download::FileListStore& store = download::FileLists();
    context.err << "folder " << Printable(store.VehicleFolder()) << ": " << totals.entryCount << " files, "
                << totals.needDownloadCount << " to download\n";
    if (platform::InterruptRequested())
        return Fail(context, "interrupted; run the command again to download");
    if (fetched == 0)
        return kExitOk;

    Progress progress;
    g_progress = &progress;
    download::SetDownloadProgressCallback(&OnEvent);
    if (!download::StartDownloadBatch(store, store.VehicleFolder()))
        return Fail(context, "a download is already running");
    WaitForBatch(progress, context, store.TotalBytes(), store.PresentBytes());
    download::SetDownloadProgressCallback(nullptr);
    g_progress = nullptr;

    const download::BatchOutcome outcome = download::LastBatchOutcome();
    for (const std::string& f : progress.failed)
        context.err << "mirevo-cli: failed: " << Printable(f) << "\n";
    if (outcome != download::BatchOutcome::kCompleted || !progress.failed.empty()) {
        if (platform::InterruptRequested())
            context.err << "mirevo-cli: interrupted; run the command again to resume\n";
        return kExitFailure;
    }
    return kExitOk;
}

const CliRegistration kRegistration{"download", kUsage,
                                    "download the latest update of a vehicle into the download folder", RunDownload};

}  // namespace
}  // namespace cli
