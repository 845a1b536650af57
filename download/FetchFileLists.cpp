#include "download/FetchFileLists.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "download/DownloadEvents.h"
#include "download/ListPath.h"
#include "platform/Files.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace download {
namespace {

std::atomic<FileListCallFn> g_call{&service::NAVI_SVAPI_FILE_LIST};
std::atomic<FetchWaitFn> g_wait{nullptr};

// The fetch runs on a worker (the updater's) or in a program without a window (mirevo-cli): the
// wait only sleeps, and ends early when the program quits.
void DefaultWait(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end && !UI_IsQuitting())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void WriteAnswerDump(const std::string& path, const std::string& answer) {
    char head[1400];
    std::snprintf(head, sizeof head, ">>  filename:  %s,  len:  %d \n", path.c_str(),
                  static_cast<int>(answer.size()));
    platform::WriteFileAtomic(path, std::string(head) + answer);
}

// Up to three calls; a wait of one second follows every answer that is empty or no readable list
// (a proxy's page, a cut-off list), also the third. An unreadable list is a failed fetch, never an
// empty update: an empty one would end with records on a medium that got nothing.
bool FetchOne(FileListStore& store, int kind, const std::string& updateId, const std::string& token) {
    FileListCallFn call = g_call.load();
    FetchWaitFn wait = g_wait.load();
    const FileListContext& c = store.Context();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string answer = call ? call(kind, updateId, token) : std::string();
        if (!answer.empty()) {
            platform::CreateFolderTree(c.downloadFolder);
            WriteAnswerDump(VehicleRecordPath(c.downloadFolder, c.vehicleName,
                                              kind ? "FileListMap_HttpResponse.json"
                                                   : "FileListFirmware_HttpResponse.json"),
                            answer);
            if (store.ParseFileList(answer, kind) >= 0)
                return true;
        }
        (wait ? wait : DefaultWait)(1000);
    }
    ShowMessage(kind ? "MAP LIST JSON 정보 받기 실패 하였습니다.\n\n잠시 후에 다시 이용해 주세요."
                     : "FIRMWARE LIST JSON 정보 받기 실패 하였습니다.\n\n잠시 후에 다시 이용해 주세요.",
                "Error");
    return false;
}

} // namespace

void SetFileListCall(FileListCallFn call) {
    g_call.store(call ? call : &service::NAVI_SVAPI_FILE_LIST);
}
void SetFetchWait(FetchWaitFn wait) {
    g_wait.store(wait);
}

std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

int FetchFileListsFor(const FileListContext& context, const std::string& updateId,
                      const std::string& accessToken, FileListTotals* totals) {
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the update start time
        f.updateStartTime = LocalTimeStamp();
    }
    FileListStore& store = FileLists();
    store.Reset(context);
    if (!FetchOne(store, kKindMap, updateId, accessToken) ||
        !FetchOne(store, kKindFirmware, updateId, accessToken))
        return -1;
    const int need = store.NeedsDownloadCount();
    if (totals) {
        totals->totalBytes = store.TotalBytes();
        totals->entryCount = store.Count();
        totals->needDownloadCount = need;
    }
    return need > 0 ? 1 : 0;
}

int FetchFileLists(const FileListContext& context, FileListTotals* totals) {
    std::string updateId;
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the latest version
        updateId = f.latest.updateId;
    }
    return FetchFileListsFor(context, updateId, service::AccessToken(), totals);
}

} // namespace download
