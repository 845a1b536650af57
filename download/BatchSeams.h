#pragma once
// The batch's seams and its last outcome, shared by the batch's start and stop (DownloadBatch.h)
// and its worker (BatchWorker.h). The downloader factory lets tests stand in for the network; the
// record hooks are the media records' delete/write on the vehicle folder (installed by the media
// module). Any thread: each value is an atomic.
#include "download/UI_HTTP_Downloader.h"

#include <memory>
#include <string>

namespace download {

// How the last batch ended.
enum class BatchOutcome { kNone, kRunning, kCompleted, kPaused, kStopped, kQuit };
BatchOutcome LastBatchOutcome();
// The worker's word on how it ended; a worker whose generation was replaced is not heard.
void SetLastBatchOutcome(BatchOutcome outcome);
// A batch was started (the starter's word, before its worker runs).
void MarkBatchRunning();

using DownloaderFactory = std::unique_ptr<UI_HTTP_Downloader> (*)();
void SetDownloaderFactory(DownloaderFactory factory); // null: the real downloader
std::unique_ptr<UI_HTTP_Downloader> MakeDownloader();

using VehicleRecordFn = void (*)(const std::string& vehicleFolder);
void SetVehicleRecordHooks(VehicleRecordFn deleteRecords, VehicleRecordFn writeRecords);
void DeleteVehicleRecords(const std::string& folder);
void WriteVehicleRecords(const std::string& folder);

} // namespace download
