#include "download/BatchWorker.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "download/CCachedCRCChecker.h"
#include "download/Crc32.h"
#include "download/DownloadEvents.h"
#include "download/DownloadRequest.h"
#include "download/ListPath.h"
#include "platform/Console.h"
#include "platform/Files.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace download {
namespace {

enum class Step { kNext, kEnd };

// One batch, shared by its lanes: each lane takes the next entry in list order and handles it
// with a downloader of its own. The batch ends (paused, stopped, quit or after a failed transfer)
// once, by the first lane that finds it must; the others stop at their next chunk or entry.
struct BatchRun {
    explicit BatchRun(const DownloadBatchParams& p) : params(p) {}
    const DownloadBatchParams& params;
    std::atomic<int> next{0};
    std::atomic<bool> halt{false};
    std::atomic<int> newestLane{0};
    std::mutex mutex; // guards `ended`
    bool ended = false;

    // True for the first caller only; from then on every lane stops.
    bool EndOnce() {
        std::lock_guard lock(mutex);
        halt.store(true);
        return !std::exchange(ended, true);
    }
};

bool PauseWanted() {
    return DownloadState.load() == kStatePauseRequested || DownloadPaused.load() != 0;
}

void EndPaused() {
    base::LogBoth("일시 정지 상태. 다운로드 종료.");
    EnableButtonGroup(1);
    SetDownloadPaused(1);
    SetLastBatchOutcome(BatchOutcome::kPaused);
}

// The design ends the worker right after a failed transfer; these are the texts it leaves open,
// shown once the notifications are out. The downloader has already told the user about a broken
// connection or a full disk.
void TellFailure(int result) {
    if (result == DL_ERR_PAUSED) {
        base::LogBoth("일시 정지 버튼을 누름!");
    } else if (result == DL_ERR_WRITE || result == DL_ERR_TOO_LONG) {
        ShowMessage("파일 다운로드에 실패하였습니다.\n\n잠시후에 다시 시도해 주세요.", "미레보");
    }
}

void FirstPass(const DownloadBatchParams& p) {
    for (int i = 0; i < p.list->Count(); ++i) {
        FileEntry* e = p.list->At(i);
        if (!e->needsDownload || e->refused)
            continue;
        const platform::FileInfo info = platform::GetFileInfo(JoinVehiclePath(p.vehicleFolder, e->localPath));
        if (info.exists && !info.isDirectory) {
            e->localSize = info.size;
            e->verified = (e->localSize == e->size && (e->crc == 0 || e->localCrc == e->crc)) ? 1 : 0;
        } else {
            e->verified = 0;
        }
    }
}

void SetTimes(const std::string& path, uint64_t time) {
    base::TimedLog("[SET TIME] %s : %u, %u", path.c_str(), static_cast<unsigned>(time),
                   static_cast<unsigned>(time >> 32));
    if (platform::SetFileTimes(path, time, time, time) != platform::kOk) {
        base::TimedLog("[SET TIME] error %s", path.c_str());
        return;
    }
    base::TimedLog("[SET TIME] ftLastWriteTime:  %u", static_cast<unsigned>(time));
}

// The CRC the transfer computed while writing, when it covers the file as it is on disk; otherwise
// the file is read.
bool LocalCrc(const UI_HTTP_Downloader& downloader, const std::string& local, uint64_t localSize,
              uint32_t* crc) {
    uint64_t size = 0;
    if (downloader.TransferCrc(crc, &size) && size == localSize)
        return true;
    return FileCrc32(local, crc) == platform::kOk;
}

// One journal line per file, whatever the cache holds; crc.dat is written once, at the end.
void StoreCrc(FileEntry& e, const std::string& local, uint32_t crc) {
    base::LogBoth("다운완료. localCrc 저장. %s", local.c_str());
    e.localCrc = crc;
    CrcCache().Record(local, crc, e.kind);
}

// Size and CRC checks after a complete transfer; sends DL_EVT_FILE_DONE.
void CheckDownloaded(const UI_HTTP_Downloader& downloader, FileEntry& e, const std::string& local) {
    const uint64_t localSize = platform::GetFileInfo(local).size;
    base::LogBoth("[downloadfiles] %s, destsize : %llu, filesize : %llu", local.c_str(),
                  static_cast<unsigned long long>(localSize), static_cast<unsigned long long>(e.size));
    e.localSize = localSize;
    if (e.size != 0 && e.size != localSize) {
        SendDownloadEvent(DL_EVT_FILE_DONE, DL_ERR_SIZE, local.c_str());
        base::LogBoth("파일 크기 다름");
        return;
    }
    base::LogBoth("Crc 체크 시작.");
    uint32_t crc = 0;
    const bool readable = LocalCrc(downloader, local, localSize, &crc);
    base::LogBoth("Crc 체크 끝.");
    const bool matches = readable && (e.crc == 0 || e.crc == crc);
    // Times first, then the cache entry: the cache stamps the entry with the file's final time.
    if (matches && e.modifiedTime != 0)
        SetTimes(local, e.modifiedTime);
    if (readable && localSize == e.size && e.localCrc == 0)
        StoreCrc(e, local, crc);
    if (!matches) {
        SendDownloadEvent(DL_EVT_FILE_DONE, DL_ERR_CRC, local.c_str());
        return;
    }
    SendDownloadEvent(DL_EVT_FILE_DONE, PauseWanted() ? DL_FILE_DONE_PAUSED : DL_OK, local.c_str());
}

// A failed transfer ends the batch paused; of parallel transfers only the first failure is told
// (the others were halted by it, or ended by the same pause or stop).
void EndFailed(BatchRun& run, const FileEntry& e, const std::string& local, int result) {
    if (result == DL_ERR_HALTED || !run.EndOnce())
        return;
    platform::DebugEcho("DOWNLOAD_STATE_FILE_2\n");
    base::LogBoth("[download error] %s, %d", local.c_str(), result);
    SendDownloadEvent(DL_EVT_ERROR, static_cast<uint32_t>(result), e.path);
    EndPaused();
    if (result == DL_ERR_STOPPED)
        SetLastBatchOutcome(BatchOutcome::kStopped);
    TellFailure(result);
}

// A refused entry fails on its own, before anything touches the disk or the network; the batch
// goes on with the others (a rerun would refuse it again, so ending here would end every run).
void FailRefused(const FileEntry& e) {
    base::LogBoth("[download error] the list's path or size cannot be used: %s", e.path);
    SendDownloadEvent(DL_EVT_TOTAL, 0, e.path);
    SendDownloadEvent(DL_EVT_FILE_DONE, DL_ERR_REFUSED, e.path);
}

// A file the server does not have (404) fails on its own: the files after it still come down, and
// the check after the download names it (a retry asks for it again).
void FailMissing(const std::string& local) {
    base::LogBoth("[download error] the server does not have the file (HTTP 404): %s", local.c_str());
    SendDownloadEvent(DL_EVT_FILE_DONE, static_cast<uint32_t>(DL_ERR_NOT_FOUND), local.c_str());
}

Step HandleEntry(BatchRun& run, UI_HTTP_Downloader& downloader, FileEntry& e) {
    if (e.refused) {
        FailRefused(e);
        return Step::kNext;
    }
    const DownloadBatchParams& p = run.params;
    const std::string local = JoinVehiclePath(p.vehicleFolder, e.localPath);
    const size_t cut = local.rfind('\\');
    if (cut != std::string::npos)
        platform::CreateFolderTree(local.substr(0, cut));
    const std::string request = DownloadRequestPath(p.updateId, e);
    if (e.verified && e.localSize > 0) {
        base::LogBoth("이미 파일이 존재. (정상적인 파일), %s", local.c_str());
        SendDownloadEvent(DL_EVT_TOTAL, e.size, local.c_str());
        SendDownloadEvent(DL_EVT_BYTES, e.localSize, local.c_str());
        SendDownloadEvent(DL_EVT_FILE_DONE, DL_OK, local.c_str());
        return Step::kNext;
    }
    if (e.localSize > 0) {
        SendDownloadEvent(DL_EVT_BYTES, e.localSize, local.c_str());
        base::LogBoth("이미 파일이 존재한다. (이어받기 시작), %s", local.c_str());
    }
    SendDownloadEvent(DL_EVT_TOTAL, e.size, local.c_str());
    UI_DebugLog("\n파일 다운로드 요청 URL: %s(%d) \n", request.c_str(), __LINE__);
    const int result = downloader.Download(request, local, e.size, true);
    if (result == DL_ERR_NOT_FOUND) {
        FailMissing(local);
        return Step::kNext;
    }
    if (result != DL_OK) {
        EndFailed(run, e, local, result);
        return Step::kEnd;
    }
    CheckDownloaded(downloader, e, local);
    return Step::kNext;
}

// Quitting, a stop or a pause end the batch between entries.
bool EndsHere(BatchRun& run) {
    if (run.halt.load())
        return true;
    if (UI_IsQuitting()) {
        if (run.EndOnce()) {
            SendDownloadEvent(DL_EVT_QUIT, 0);
            SetLastBatchOutcome(BatchOutcome::kQuit);
        }
        return true;
    }
    if (DownloadState.load() == kStateStopRequested || !IsCurrentWorker()) {
        if (run.EndOnce()) {
            SetDownloadState(kStateStopped);
            SetLastBatchOutcome(BatchOutcome::kStopped);
        }
        return true;
    }
    if (PauseWanted()) {
        if (run.EndOnce())
            EndPaused();
        return true;
    }
    return false;
}

void RunLane(BatchRun& run, UI_HTTP_Downloader& downloader) {
    FileListStore& list = *run.params.list;
    while (!EndsHere(run)) {
        const int i = run.next.fetch_add(1);
        if (i >= list.Count())
            return;
        FileEntry& e = *list.At(i);
        if (e.needsDownload && HandleEntry(run, downloader, e) == Step::kEnd)
            return;
    }
}

// A downloader for the list's files: their sizes are exact, and each has a deadline.
std::unique_ptr<UI_HTTP_Downloader> MakeListDownloader(const service::ServiceEndpoint& endpoint) {
    std::unique_ptr<UI_HTTP_Downloader> downloader = MakeDownloader();
    downloader->SetEndpoint(endpoint);
    downloader->SetListedSize(true);
    return downloader;
}

// Lanes beyond the first run on threads of their own, under the batch's generation; the first
// lane is the worker itself, so one lane is exactly the sequential batch.
void RunLanes(BatchRun& run, UI_HTTP_Downloader& first) {
    const DownloadBatchParams& p = run.params;
    const int lanes = std::max(1, std::min(p.endpoint.parallelDownloads, p.list->NeedsDownloadCount()));
    if (lanes == 1) {
        RunLane(run, first);
        return;
    }
    std::vector<std::thread> threads;
    for (int lane = 1; lane < lanes; ++lane) {
        threads.emplace_back([&run, lane] {
            EnterWorkerGeneration(run.params.generation);
            EnterEventLane(&run.newestLane, lane);
            std::unique_ptr<UI_HTTP_Downloader> downloader = MakeListDownloader(run.params.endpoint);
            downloader->SetHalt(&run.halt);
            RunLane(run, *downloader);
        });
    }
    EnterEventLane(&run.newestLane, 0);
    first.SetHalt(&run.halt);
    RunLane(run, first);
    for (std::thread& t : threads)
        t.join();
    EnterEventLane(nullptr, 0);
}

void FinishBatch() {
    platform::DebugEcho("___LOG_DOWN_END_\n");
    SetDownloadState(kStateIdle);
    SendDownloadEvent(DL_EVT_BATCH_DONE, 0);
    CrcCache().Save();
    SetLastBatchOutcome(BatchOutcome::kCompleted);
}

} // namespace

void DownloadBatch(const DownloadBatchParams& p) {
    EnterWorkerGeneration(p.generation);
    SetDownloadPaused(0);
    if (UI_IsQuitting() || !p.list) {
        SetLastBatchOutcome(BatchOutcome::kQuit);
        return;
    }
    DeleteVehicleRecords(p.vehicleFolder);
    if (p.list->Count() == 0) {
        SetLastBatchOutcome(BatchOutcome::kCompleted);
        return;
    }
    platform::DebugEcho("___LOG_DOWN_START_\n");
    SendDownloadEvent(DL_EVT_BATCH_START, 0);
    std::unique_ptr<UI_HTTP_Downloader> downloader = MakeListDownloader(p.endpoint);
    MarkDownloadRunning();
    FirstPass(p);
    BatchRun run(p);
    RunLanes(run, *downloader);
    if (run.ended)
        return;
    downloader.reset();
    FinishBatch();
    WriteVehicleRecords(p.vehicleFolder);
}

} // namespace download
