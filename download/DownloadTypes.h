#pragma once
// The download engine's shared values: run state, result codes, progress events and the
// progress callback. DownloadState and DownloadPaused are read and written by the UI thread and
// the batch worker, so they are atomics.
#include <atomic>
#include <cstdint>

namespace download {

// DownloadState values.
enum : int {
    kStateIdle = 0,
    kStateRunning = 1,
    kStateStopRequested = 2,
    kStateStopped = 3,
    kStatePauseRequested = 4,
};

extern std::atomic<int> DownloadState;
extern std::atomic<int> DownloadPaused;

// Results of UI_HTTP_Downloader::Download.
constexpr int DL_OK = 0;
constexpr int DL_ERR_STOPPED = -31001;
constexpr int DL_ERR_PAUSED = -31003;
constexpr int DL_ERR_NOT_FOUND = -404;
constexpr int DL_ERR_CONNECT = 31004; // also a transfer that outlives its deadline
// The local file could not be opened or written (anything but a full disk). The design
// ignored such writes and reported success; the batch now treats it as a failed transfer.
constexpr int DL_ERR_WRITE = 31005;
// The transfer ended because another transfer of the same batch had failed or ended the batch
// first. Internal to the batch: never reported.
constexpr int DL_ERR_HALTED = -31004;
// The answer went on past the listed size: the transfer fails and the file starts again from
// byte 0 next time.
constexpr int DL_ERR_TOO_LONG = 31006;
// The download folder's disk is full: told to the user at once (the downloader's message), never
// retried, never blamed on the network. What arrived is kept for the resume.
constexpr int DL_ERR_DISK_FULL = 31007;

// File results of DL_EVT_FILE_DONE.
constexpr int DL_ERR_CRC = 31200;
constexpr int DL_ERR_SIZE = 31201;
// The list names the file with a path or size that cannot be stored (FileEntry::refused): it is
// never fetched, and the update cannot be complete.
constexpr int DL_ERR_REFUSED = 31202;
constexpr int DL_FILE_DONE_PAUSED = 31003;

// Progress events.
constexpr int DL_EVT_BATCH_START = 10;
constexpr int DL_EVT_BATCH_DONE = 20;
constexpr int DL_EVT_TOTAL = 30;
constexpr int DL_EVT_BYTES = 40;
constexpr int DL_EVT_FILE_BEGIN = 41;
constexpr int DL_EVT_ERROR = 50;
constexpr int DL_EVT_QUIT = 60;
constexpr int DL_EVT_PAUSED = 70;
constexpr int DL_EVT_RESUMED = 80;
constexpr int DL_EVT_FILE_SIZE = 81;
constexpr int DL_EVT_FILE_DONE = 90;

// (event, value low 32 bits, value high 32 bits, text or null). Called on the thread that runs the
// transfer or the batch.
using DownloadProgressCallback = void (*)(int event, uint32_t low, uint32_t high, const char* text);

} // namespace download
