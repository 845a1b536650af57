#pragma once
// The process-wide progress callback and the user-message seam of the download engine.
//
// Events from a batch worker that was abandoned (it outlived a stop's wait) are dropped: each
// worker runs under a generation number, and only the current generation reaches the callback.
// Code outside a batch (the self-update's download on the UI thread) runs under generation 0,
// whose events always pass.
#include "download/DownloadTypes.h"

#include <atomic>
#include <cstdint>

namespace download {

void SetDownloadProgressCallback(DownloadProgressCallback callback); // null: no reports
DownloadProgressCallback GetDownloadProgressCallback();

// Sends an event; a 64-bit value is split into its two halves, low first. Calls reach the
// callback one at a time, whichever thread sends them.
void SendDownloadEvent(int event, uint64_t value, const char* text = nullptr);

// Parallel transfers of one batch run on lanes (threads) of their own. A lane's per-file events
// (DL_EVT_TOTAL, DL_EVT_FILE_BEGIN, DL_EVT_FILE_SIZE) reach the callback only while its file is
// the one most recently started (the lane that sent the latest DL_EVT_TOTAL, kept in *newest),
// so the screen follows one file; the other events are the aggregate and always pass.
void EnterEventLane(std::atomic<int>* newest, int lane);

// Generations: a batch worker calls EnterWorkerGeneration with the number it was started under;
// NewWorkerGeneration makes every older worker mute.
uint64_t NewWorkerGeneration();
void EnterWorkerGeneration(uint64_t generation);
bool IsCurrentWorker(); // false for a worker whose generation was replaced
bool OnBatchThread();   // the calling thread is a batch worker or one of its lanes
// DownloadState / DownloadPaused writes of a transfer or worker; a muted worker changes nothing.
void SetDownloadState(int state);
void SetDownloadPaused(int paused);
// Moves DownloadState to running unless a stop or pause request is pending.
void MarkDownloadRunning();

// Messages for the user ("ShowMessage(text, title)"). The UI installs a handler that posts the
// message box to the UI thread without waiting; the default writes to standard error, which is
// what mirevo-cli uses. Callable from any thread.
using ShowMessageFn = void (*)(const char* text, const char* title);
void SetShowMessageHandler(ShowMessageFn handler); // null restores the default
void ShowMessage(const char* text, const char* title);
// Whether a transfer whose connection failed (a cut, an error status, a time-out) tells the user
// itself. On by default (mirevo-cli); the updater turns it off: its controller retries such a
// transfer and tells the user only when the retries have failed too.
void SetTellConnectFailures(bool on);
bool TellConnectFailures();

// The update screen's button group ("enable again") and start/pause-face forwarders; the
// controller installs them, the batch calls them on its worker thread. Null: nothing happens.
using ButtonGroupFn = void (*)(int enabled);
void SetButtonGroupForwarder(ButtonGroupFn enableButtonGroup);
void EnableButtonGroup(int enabled);

} // namespace download
