#include "media/MediaClear.h"

#include "app/DebugLog.h"
#include "media/MediaSeams.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Volumes.h"
#include "uikit/util/UiClock.h"

#include <cinttypes>
#include <vector>

namespace media {

namespace {

constexpr int kMaxDepth = 64; // a medium deeper than this is not an update's layout
constexpr int kPreviousRunWaitMs = 100;

bool IsDotEntry(const std::string& name) {
    return name == "." || name == "..";
}

std::string Child(std::string_view path, const std::string& name) {
    std::string full(path);
    if (full.empty() || full.back() != '\\')
        full += '\\';
    return full + name;
}

void SizeOfTree(std::string_view path, uint64_t& total, int depth) {
    if (depth > kMaxDepth || platform::IsSymbolicLink(path))
        return;
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(path, entries) != platform::kOk)
        return;
    for (const platform::DirEntry& e : entries) {
        if (IsDotEntry(e.name))
            continue;
        const std::string full = Child(path, e.name);
        if (platform::IsSymbolicLink(full))
            continue;
        if (e.isDirectory) {
            SizeOfTree(full, total, depth + 1);
        } else {
            total += e.size;
        }
    }
}

int DeleteTreeAt(std::string_view path, int depth) {
    std::vector<platform::DirEntry> entries;
    if (platform::IsSymbolicLink(path) || depth > kMaxDepth ||
        platform::ListFolder(path, entries) != platform::kOk) {
        if (depth > 0)
            platform::RemoveFolder(path);
        platform::DeleteFile(path);
        return -1;
    }
    for (const platform::DirEntry& e : entries) {
        const std::string full = Child(path, e.name);
        if (!IsDotEntry(e.name) && platform::IsSymbolicLink(full)) {
            platform::DeleteFile(full); // the link goes; what it points at stays untouched
            continue;
        }
        if (e.readOnly)
            platform::SetReadOnly(full, false);
        if (!e.isDirectory) {
            platform::DeleteFile(full);
        } else if (!IsDotEntry(e.name)) {
            DeleteTreeAt(full, depth + 1);
        }
    }
    if (depth > 0)
        platform::RemoveFolder(path);
    return 0;
}

void MediaClearWorker(const Medium& medium, uint64_t neededBytes, const WorkerTicket& ticket) {
    if (UI_IsQuitting() || medium.Empty())
        return;
    ClearOutcome outcome;
    if (!SameMedium(medium)) {
        app::LogBoth("[MediaClearWorker] %s is not the medium chosen for this update; nothing deleted",
                     medium.root.c_str());
        outcome.result = kClearMediumChanged;
    } else {
        outcome.result = ClearMedia(ClearRequestFor(medium.root, neededBytes));
    }
    if (!ticket.IsCurrent())
        return;
    HandOutcome(outcome);
    CloseWaitPopup();
}

} // namespace

std::set<std::string> UpdatePathsOnMedium(std::string_view root) {
    std::set<std::string> paths;
    for (const char* name : kUpdatePathNames)
        paths.insert(std::string(root) + name);
    return paths;
}

ClearRequest ClearRequestFor(std::string_view root, uint64_t neededBytes) {
    ClearRequest request;
    request.root = std::string(root);
    request.paths = UpdatePathsOnMedium(root);
    request.neededBytes = neededBytes;
    return request;
}

void DirectorySize(std::string_view path, uint64_t& total) {
    if (platform::IsSymbolicLink(path))
        return;
    const platform::FileInfo info = platform::GetFileInfo(path);
    if (!info.exists)
        return;
    if (!info.isDirectory) {
        total += info.size;
        return;
    }
    SizeOfTree(path, total, 0);
}

int DeleteTree(std::string_view path, int depth) {
    return DeleteTreeAt(path, depth);
}

int ClearMedia(const ClearRequest& request) {
    uint64_t reclaimable = 0;
    for (const std::string& path : request.paths) {
        if (!platform::PathExists(path) && !platform::IsSymbolicLink(path))
            continue;
        uint64_t size = 0;
        DirectorySize(path, size);
        app::LogBoth("  >> Reserved SDcard DirectoryPath : [%s], DirectorySize : %" PRIu64, path.c_str(),
                     size);
        reclaimable += size;
    }
    app::LogBoth("  >> SDcard uSDcardFileSizeTotal: %" PRIu64, reclaimable);
    platform::FreeSpace space;
    if (platform::GetFreeSpace(request.root, space) != platform::kOk)
        return kClearNoFreeSpaceInfo;
    app::LogBoth("  >> SDcard  GetDiskFreeSpaceEx :  %" PRIu64 ",  %" PRIu64 ",  %" PRIu64, space.available,
                 space.total, space.totalFree);
    app::LogBoth("  >> SDcard  UsedBytes :  %" PRIu64, space.total - space.available);
    if (space.available + reclaimable < request.neededBytes)
        return kClearNotEnoughSpace;
    for (const std::string& path : request.paths) {
        if (platform::PathExists(path) || platform::IsSymbolicLink(path))
            DeleteTree(path, 1);
    }
    platform::FlushFolder(request.root);
    DebugOutput("___LOG_SDDEL_END_\n");
    return kClearDone;
}

bool StartMediaClear(const Medium& medium, uint64_t neededBytes) {
    const int download = CurrentDownloadState();
    if (download != 0 && download != 3 && download != 4)
        return false;
    WorkerSlot& slot = MediaClearWorkerSlot();
    if (!slot.WaitFor(kPreviousRunWaitMs)) {
        app::LogBoth("[StartMediaClear] a clearing is still running; request ignored");
        return false;
    }
    slot.Start(
        [medium, neededBytes](const WorkerTicket& ticket) { MediaClearWorker(medium, neededBytes, ticket); });
    return true;
}

WorkerSlot& MediaClearWorkerSlot() {
    static WorkerSlot slot;
    return slot;
}

} // namespace media
