#pragma once
// The download batch: one worker thread that brings the vehicle folder up to date with the file
// list, skipping complete files, resuming partial ones and checking each by size and CRC-32.
//
// Threads: Start, Pause and Stop are called from the UI thread (Pause also from the worker
// itself, through the controller's handling of DL_EVT_PAUSED). No worker is ever killed: stop and
// pause are cooperative between chunks; a worker that outlives a stop's wait is muted (it sends no
// further events and ends at its next check), and no two batch workers ever run at once.
#include "download/BatchSeams.h"
#include "download/FileListStore.h"
#include "service/ServiceEndpoint.h"

#include <string>
#include <string_view>

namespace download {

// Starts the worker unless a batch is running; its downloaders fetch from the endpoint. False when
// nothing was started.
bool StartDownloadBatch(FileListStore& list, std::string_view vehicleFolder,
                        const service::ServiceEndpoint& endpoint);
// Asks the running batch to pause and waits up to 2000 ms for it (not when called on the worker).
void PauseDownload();
// Stops the batch for good (waits up to 2000 ms; a worker still running then is muted).
void UI_StopDownload();

// Waits until no batch worker runs; false on time-out. For mirevo-cli and tests.
bool WaitDownloadBatch(int milliseconds);

} // namespace download
