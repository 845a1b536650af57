// Starting, pausing and stopping the batch worker. The worker registration is a thread object
// with a done flag; it is joined (or, for a worker muted by a stop, detached) by the next start or
// stop, never killed.
#include "download/DownloadBatch.h"

#include "base/DebugLog.h"
#include "download/BatchWorker.h"
#include "download/DownloadEvents.h"
#include "service/UpdateFacts.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace download {
namespace {

struct WorkerSlot {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
    ~WorkerSlot() { Release(); }
    bool Registered() const { return thread.joinable(); }
    bool Ended() const { return !done || done->load(); }
    void Release() {
        if (!thread.joinable())
            return;
        if (Ended())
            thread.join();
        else
            thread.detach(); // muted; it ends at its next check
        done.reset();
    }
};

std::mutex g_mutex;
WorkerSlot g_worker;

bool WaitEnded(const std::shared_ptr<std::atomic<bool>>& done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (done && !done->load()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// onWorker: the caller is the batch worker or one of its lanes, which must not wait for the
// batch to end.
std::shared_ptr<std::atomic<bool>> CurrentDone(bool* onWorker) {
    std::lock_guard lock(g_mutex);
    if (onWorker)
        *onWorker = g_worker.Registered() && OnBatchThread();
    return g_worker.Registered() ? g_worker.done : nullptr;
}

} // namespace

bool StartDownloadBatch(FileListStore& list, std::string_view vehicleFolder,
                        const service::ServiceEndpoint& endpoint) {
    const int state = DownloadState.load();
    if (state != kStateIdle && state != kStateStopped && state != kStatePauseRequested)
        return false;
    // A worker that ended paused is already done; one still running is given a moment, and if
    // it is still there the start is refused rather than run two at once.
    if (!WaitEnded(CurrentDone(nullptr), 2000)) {
        base::LogBoth("StartDownloadBatch() : the previous worker is still running");
        return false;
    }
    std::lock_guard lock(g_mutex);
    if (g_worker.Registered()) {
        if (!g_worker.Ended())
            return false;
        g_worker.Release();
    }
    DownloadBatchParams params;
    params.list = &list;
    params.vehicleFolder = std::string(vehicleFolder.substr(0, 259));
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard factsLock(f.mutex); // the latest version, written by the version step
        params.updateId = f.latest.updateId;
    }
    params.endpoint = endpoint;
    params.generation = NewWorkerGeneration();
    DownloadState.store(kStateIdle);
    MarkBatchRunning();
    auto done = std::make_shared<std::atomic<bool>>(false);
    g_worker.done = done;
    g_worker.thread = std::thread([params, done] {
        DownloadBatch(params);
        done->store(true);
    });
    return true;
}

void PauseDownload() {
    DownloadState.store(kStatePauseRequested);
    bool onWorker = false;
    auto done = CurrentDone(&onWorker);
    // On the worker itself (the controller handles DL_EVT_PAUSED there) waiting would only
    // wait for ourselves: the worker ends right after this call returns.
    if (!onWorker)
        WaitEnded(done, 2000);
    DownloadPaused.store(1);
}

void UI_StopDownload() {
    int running = kStateRunning;
    DownloadState.compare_exchange_strong(running, kStateStopRequested);
    bool onWorker = false;
    auto done = CurrentDone(&onWorker);
    if (done && !onWorker && !WaitEnded(done, 2000)) {
        // Mute it: from now on it sends nothing and stops at its next check.
        NewWorkerGeneration();
        base::LogBoth("UI_StopDownload() WaitForSingleObject = %d", 258);
        SetDownloadProgressCallback(nullptr);
    }
    if (!onWorker) {
        std::lock_guard lock(g_mutex);
        g_worker.Release();
    }
    DownloadState.store(kStateIdle);
}

bool WaitDownloadBatch(int milliseconds) {
    return WaitEnded(CurrentDone(nullptr), milliseconds);
}

} // namespace download
