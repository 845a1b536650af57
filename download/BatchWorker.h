#pragma once
// The batch worker routine (DownloadBatch) and its parameter block. Internal to the batch.
#include "download/DownloadBatch.h"

#include <cstdint>
#include <string>

namespace download {

struct DownloadBatchParams {
    FileListStore* list = nullptr;
    std::string vehicleFolder; // D\F, at most 259 characters
    std::string updateId;
    service::ServiceEndpoint endpoint; // its parallelDownloads: transfers at once
    uint64_t generation = 0;
};

void DownloadBatch(const DownloadBatchParams& params);

std::unique_ptr<UI_HTTP_Downloader> MakeDownloader();
void DeleteVehicleRecords(const std::string& folder);
void WriteVehicleRecords(const std::string& folder);
void SetLastBatchOutcome(BatchOutcome outcome);

} // namespace download
