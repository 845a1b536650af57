// mirevo-cli download [--parallel N] MODEL SUBMODEL: brings D\F up to date with the vehicle's
// latest update. Downloads only what is missing or damaged (N files at once; default: the
// PARALLEL_DOWNLOADS setting), resumes partial files, checks every file by size and CRC-32. A
// broken connection, a server error or a stalled transfer is tried again after 1, 2 and 4 s,
// resuming where the data ends. Ctrl-C or SIGTERM ends the transfers between chunks (exit code
// 1), and running the command again resumes. Exit code 3 when there was nothing to download.
#include "app/Settings.h"
#include "base/Clock.h"
#include "cli/CliCommand.h"
#include "cli/CliReport.h"
#include "cli/CliSession.h"
#include "cli/CliUpdate.h"
#include "download/CCachedCRCChecker.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "platform/Console.h"
#include "platform/Paths.h"
#include "service/ServiceEndpoint.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <set>
#include <thread>

namespace cli {
namespace {

constexpr size_t kJob = 0;
constexpr int kRetryPausesSeconds[] = {1, 2, 4};

// What the batches of one run did, over its retries.
struct Batch {
    CliReport* report = nullptr;
    std::atomic<uint64_t> received{0};
    std::atomic<int> filesDone{0};
    std::atomic<int> filesFailed{0};
    std::atomic<int> transferError{0}; // the failed transfer that ended the batch, 0 if none
    // A batch run again after a failed transfer checks the files done before once more: each is
    // told once. Only the event callback touches it, and the engine calls that one call at a time.
    std::set<std::string> told;
};
Batch* g_batch = nullptr;

const char* FileFailureCode(int result) {
    switch (result) {
    case download::DL_ERR_CRC:
        return "crc-differs";
    case download::DL_ERR_SIZE:
        return "size-differs";
    case download::DL_ERR_REFUSED:
        return "unusable-list-entry";
    case download::DL_ERR_NOT_FOUND:
        return "not-on-server";
    default:
        return "failed";
    }
}

const char* FileFailureText(int result) {
    switch (result) {
    case download::DL_ERR_CRC:
    case download::DL_ERR_SIZE:
        return "받은 파일이 목록과 다릅니다. 다시 실행하면 그 파일만 다시 받습니다";
    case download::DL_ERR_REFUSED:
        return "목록의 경로나 크기를 저장할 수 없는 파일입니다. 서버 관리자에게 문의해 주세요";
    case download::DL_ERR_NOT_FOUND:
        return "서버에 없는 파일입니다. 잠시 후에 다시 실행하고, 계속되면 서버 관리자에게 문의해 주세요";
    default:
        return "파일을 받지 못했습니다. 다시 실행해 주세요";
    }
}

void OnEvent(int event, uint32_t low, uint32_t high, const char* text) {
    Batch& b = *g_batch;
    const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
    // The file as the user's system names it.
    const std::string path = platform::ToNativePath(text ? text : "");
    if (event == download::DL_EVT_BYTES) {
        b.received += value;
    } else if (event == download::DL_EVT_FILE_DONE) {
        if (value == download::DL_OK || value == download::DL_FILE_DONE_PAUSED) {
            if (b.told.insert(path).second) {
                ++b.filesDone;
                b.report->FileDone(kJob, path);
            }
        } else {
            ++b.filesFailed;
            const int result = static_cast<int>(value);
            b.report->FileFailed(kJob, path, FileFailureCode(result), FileFailureText(result));
        }
    } else if (event == download::DL_EVT_ERROR) {
        b.transferError = static_cast<int32_t>(low);
    }
}

// Waits for the batch to end, showing progress.
void RunBatch(Batch& batch) {
    do {
        if (platform::InterruptRequested())
            UI_SetQuit(1);
        batch.report->Progress(kJob, batch.received.load(), batch.filesDone.load());
        batch.report->Draw();
    } while (!download::WaitDownloadBatch(250));
    batch.report->Progress(kJob, batch.received.load(), batch.filesDone.load());
}

// Waits out a retry's pause; false when an interrupt came meanwhile.
bool PauseBeforeRetry(int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (platform::InterruptRequested())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The batch, and again after a failed transfer (each time resuming where the data ends).
bool DownloadWithRetries(Batch& batch, CliReport& report) {
    download::FileListStore& store = download::FileLists();
    for (int attempt = 0;; ++attempt) {
        batch.transferError = 0;
        if (!download::StartDownloadBatch(store, store.VehicleFolder(), service::CurrentServiceEndpoint())) {
            report.Error(kJob, "다운로드를 시작하지 못했습니다. 잠시 후에 다시 실행해 주세요.",
                         "not-started");
            return false;
        }
        RunBatch(batch);
        const int error = batch.transferError.load();
        if (download::LastBatchOutcome() == download::BatchOutcome::kCompleted || error == 0 ||
            platform::InterruptRequested())
            return download::LastBatchOutcome() == download::BatchOutcome::kCompleted;
        if (error == download::DL_ERR_DISK_FULL) {
            report.Error(
                kJob,
                "다운로드 폴더의 디스크가 가득 찼습니다. 디스크를 정리한 후 다시 실행해 주세요. 받은 "
                "부분은 이어서 받습니다.",
                "disk-full");
            return false;
        }
        if (attempt >= static_cast<int>(std::size(kRetryPausesSeconds))) {
            report.Error(
                kJob,
                "파일 다운로드에 실패하였습니다. 네트워크를 확인한 후 다시 실행해 주세요. 받은 부분은 "
                "이어서 받습니다.",
                "transfer-failed: " + std::to_string(error));
            return false;
        }
        report.Retry(kJob, attempt + 1, kRetryPausesSeconds[attempt], "transfer-failed");
        if (!PauseBeforeRetry(kRetryPausesSeconds[attempt]))
            return false;
    }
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
        service::ServiceEndpoint endpoint = service::CurrentServiceEndpoint();
        endpoint.parallelDownloads = n;
        service::SetServiceEndpoint(endpoint);
    }
    return true;
}

int Download(const std::string& model, const std::string& submodel, CliReport& report) {
    QuietEngineMessages();
    CliSession session;
    download::FileListTotals totals;
    app::FailureReason failure; // a download alone tells the server nothing: the install does
    const int fetched = FetchUpdate(model, submodel, session, report, kJob, totals, failure);
    if (fetched < 0)
        return kExitFailure;
    download::FileListStore& store = download::FileLists();
    if (platform::InterruptRequested()) {
        report.Error(kJob, "중단되었습니다. 다시 실행하면 이어서 받습니다.", "interrupted");
        return kExitFailure;
    }
    if (fetched == 0) {
        report.End(kJob, {"up-to-date", totals.entryCount, totals.entryCount, 0, store.TotalBytes()});
        return kExitNothingToDo;
    }
    report.Phase(kJob, "download", totals.needDownloadCount, store.TotalBytes() - store.PresentBytes());
    Batch batch;
    batch.report = &report;
    g_batch = &batch;
    download::SetDownloadProgressCallback(&OnEvent);
    const bool completed = DownloadWithRetries(batch, report);
    download::SetDownloadProgressCallback(nullptr);
    g_batch = nullptr;
    download::CrcCache().Save();

    const int failed = batch.filesFailed.load();
    const bool ok = completed && failed == 0;
    if (!ok && platform::InterruptRequested())
        report.Error(kJob, "중단되었습니다. 다시 실행하면 이어서 받습니다.", "interrupted");
    const char* result = ok ? "ok" : platform::InterruptRequested() ? "interrupted" : "failed";
    report.End(kJob,
               {result, totals.needDownloadCount, batch.filesDone.load(), failed, batch.received.load()});
    return ok ? kExitOk : kExitFailure;
}

int RunDownload(const std::vector<std::string>& words, CliContext& context) {
    std::vector<std::string> args;
    if (!TakeParallel(words, args) || args.size() != 2)
        return UsageError(context, kUsage);
    if (app::AppSettings().serverUrl.empty())
        return Fail(context,
                    "업데이트 서버가 정해지지 않았습니다. --server HOST[:PORT]를 주거나 UPDATE_SERVER_URL을 "
                    "설정해 주세요. (no-server)");
    CliReport report(context, {"download"});
    return report.Summary(Download(args[0], args[1], report));
}

const CliRegistration kRegistration{
    "download", kUsage, "download the latest update of a vehicle into the download folder", RunDownload};

} // namespace
} // namespace cli
