#pragma once
// Fetching the map and firmware lists of the current update into the file-list store, with the
// CRC checks of the files already there. Blocking: the updater runs it on a worker, never on the
// user-interface thread.
#include "download/FileListStore.h"

#include <cstdint>
#include <string>

namespace download {

// The list call (kind 1 map, 0 firmware) → the answer text, empty on failure. The default (and
// what null restores) is the service's NAVI_SVAPI_FILE_LIST; tests put their own in.
using FileListCallFn = std::string (*)(int kind, const std::string& updateId, const std::string& accessToken);
void SetFileListCall(FileListCallFn call);
// The wait between attempts; the default sleeps (ending early when the program quits).
using FetchWaitFn = void (*)(int milliseconds);
void SetFetchWait(FetchWaitFn wait);

struct FileListTotals {
    uint64_t totalBytes = 0;
    int entryCount = 0;
    int needDownloadCount = 0;
};

// −1 when a list could not be obtained (after the message), 1 when something needs
// downloading, 0 when every listed file is present and correct. *totals (optional) receives the
// numbers for the controller. The update and the session are the current ones.
int FetchFileLists(const FileListContext& context, FileListTotals* totals = nullptr);
// The same with an explicit update and session (tests, mirevo-cli).
int FetchFileListsFor(const FileListContext& context, const std::string& updateId,
                      const std::string& accessToken, FileListTotals* totals = nullptr);

// "%04d-%02d-%02d %02d:%02d:%02d" of the local time now.
std::string LocalTimeStamp();

} // namespace download
