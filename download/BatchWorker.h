#pragma once
// The batch worker routine (DownloadBatch) and its parameter block. Internal to the batch.
#include "download/BatchSeams.h"
#include "download/FileListStore.h"
#include "service/ServiceEndpoint.h"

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

} // namespace download
