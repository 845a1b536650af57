/*
 * Holds the replaceable functions and the last outcome of the download batch as separate atomics,
 * so the starter, the worker and the installing modules can use them without a lock.
 */
#include "download/BatchSeams.h"

#include "download/DownloadEvents.h"

#include <atomic>

namespace download {
namespace {

std::atomic<DownloaderFactory> g_factory{nullptr};
std::atomic<VehicleRecordFn> g_deleteRecords{nullptr};
std::atomic<VehicleRecordFn> g_writeRecords{nullptr};
std::atomic<BatchOutcome> g_outcome{BatchOutcome::kNone};

} // namespace

BatchOutcome LastBatchOutcome() {
    return g_outcome.load();
}
void SetLastBatchOutcome(BatchOutcome outcome) {
    // Keeps a replaced worker that ends late from overwriting the kRunning set for its successor.
    if (IsCurrentWorker())
        g_outcome.store(outcome);
}
void MarkBatchRunning() {
    // Not tied to a worker generation, because the starter calls it before the worker runs.
    g_outcome.store(BatchOutcome::kRunning);
}

void SetDownloaderFactory(DownloaderFactory factory) {
    g_factory.store(factory);
}
std::unique_ptr<UI_HTTP_Downloader> MakeDownloader() {
    // Loaded once into f, so a change between the test and the call cannot make it null.
    if (DownloaderFactory f = g_factory.load())
        return f();
    return std::make_unique<UI_HTTP_Downloader>();
}

void SetVehicleRecordHooks(VehicleRecordFn deleteRecords, VehicleRecordFn writeRecords) {
    g_deleteRecords.store(deleteRecords);
    g_writeRecords.store(writeRecords);
}
void DeleteVehicleRecords(const std::string& folder) {
    if (VehicleRecordFn f = g_deleteRecords.load())
        f(folder);
}
void WriteVehicleRecords(const std::string& folder) {
    if (VehicleRecordFn f = g_writeRecords.load())
        f(folder);
}

} // namespace download
