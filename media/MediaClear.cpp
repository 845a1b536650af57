#include "media/MediaClear.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "media/MediaRecords.h"
#include "media/MediaSeams.h"
#include "platform/Files.h"
#include "platform/Folder.h"
#include "platform/Format.h"
#include "platform/Volumes.h"

#include <cinttypes>
#include <vector>

namespace media {

namespace {

constexpr int kMaxDepth = 64; // a medium deeper than this is not an update's layout
constexpr int kPreviousRunWaitMs = 100;

// Every name below is one entry of the folder held open, as the medium lists it: a name such as
// "..\\..\\x" is never read as a path, and a link is never entered.
void SizeOfTree(const platform::Folder& folder, uint64_t& total, int depth) {
    std::vector<platform::DirEntry> entries;
    if (depth > kMaxDepth || folder.List(entries) != platform::kOk)
        return;
    for (const platform::DirEntry& e : entries) {
        platform::Folder child;
        if (e.isLink)
            continue;
        if (!e.isDirectory)
            total += e.size;
        else if (folder.OpenChild(e.name, child) == platform::kOk)
            SizeOfTree(child, total, depth + 1);
    }
}

void DeleteEntries(const platform::Folder& folder, int depth) {
    std::vector<platform::DirEntry> entries;
    if (folder.List(entries) != platform::kOk)
        return;
    for (const platform::DirEntry& e : entries) {
        if (e.readOnly)
            folder.SetWritable(e.name);
        if (e.isLink || !e.isDirectory) {
            folder.Remove(e.name); // a link goes; what it points at stays untouched
            continue;
        }
        platform::Folder child;
        if (depth < kMaxDepth && folder.OpenChild(e.name, child) == platform::kOk)
            DeleteEntries(child, depth + 1);
        folder.RemoveFolder(e.name);
    }
}

void MediaClearWorker(const Medium& medium, uint64_t neededBytes, const OutcomeSink& sink,
                      const WorkerTicket& ticket) {
    if (UI_IsQuitting() || medium.Empty())
        return;
    const ClearOutcome outcome{ClearMedium(medium, neededBytes)};
    if (ticket.IsCurrent() && sink)
        sink(outcome);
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
    platform::Folder folder;
    if (info.exists && !info.isDirectory)
        total += info.size;
    else if (info.exists && folder.Open(path) == platform::kOk)
        SizeOfTree(folder, total, 0);
}

int DeleteTree(std::string_view path, int depth) {
    platform::Folder folder;
    if (folder.Open(path) != platform::kOk) { // a file, a link or nothing
        if (depth > 0)
            platform::RemoveFolder(path);
        platform::DeleteFile(path);
        return -1;
    }
    DeleteEntries(folder, depth);
    if (depth > 0)
        platform::RemoveFolder(path);
    return 0;
}

ClearResult ClearMedium(const Medium& medium, uint64_t neededBytes) {
    if (!SameMedium(medium)) {
        base::LogBoth("[MediaClear] %s is not the medium chosen for this update; nothing deleted",
                      medium.root.c_str());
        return ClearResult::kMediumChanged;
    }
    return ClearMedia(ClearRequestFor(medium.root, neededBytes));
}

ClearResult ClearMedia(const ClearRequest& request) {
    MediumLock lock;
    if (!lock.Take(DescribeMedium(request.root))) {
        base::LogBoth("[MediaClear] %s : another update is using the medium; nothing deleted",
                      request.root.c_str());
        return ClearResult::kMediumBusy;
    }
    uint64_t reclaimable = 0;
    for (const std::string& path : request.paths) {
        if (!platform::PathExists(path) && !platform::IsSymbolicLink(path))
            continue;
        uint64_t size = 0;
        DirectorySize(path, size);
        base::LogBoth("  >> Reserved SDcard DirectoryPath : [%s], DirectorySize : %" PRIu64, path.c_str(),
                      size);
        reclaimable += size;
    }
    base::LogBoth("  >> SDcard uSDcardFileSizeTotal: %" PRIu64, reclaimable);
    platform::FreeSpace space;
    if (platform::GetFreeSpace(request.root, space) != platform::kOk)
        return ClearResult::kNoFreeSpaceInfo;
    base::LogBoth("  >> SDcard  GetDiskFreeSpaceEx :  %" PRIu64 ",  %" PRIu64 ",  %" PRIu64, space.available,
                  space.total, space.totalFree);
    base::LogBoth("  >> SDcard  UsedBytes :  %" PRIu64, space.total - space.available);
    if (space.available + reclaimable < request.neededBytes)
        return ClearResult::kNotEnoughSpace;
    // The records go first: a clearing cut short (a kill, a power cut, a card pulled out) must not
    // leave them on a half-deleted medium, where they would pass it off as current.
    DeleteMediaVersionRecords(request.root);
    bool cleared = true;
    for (const std::string& path : request.paths) {
        if (platform::PathExists(path) || platform::IsSymbolicLink(path))
            DeleteTree(path, 1);
        // What could not go (a tree deeper than the clearing walks, a file the medium refuses)
        // would stay beside the new update: that is no cleared medium.
        if (platform::PathExists(path) || platform::IsSymbolicLink(path)) {
            base::LogBoth("[MediaClear] %s could not be removed", path.c_str());
            cleared = false;
        }
    }
    platform::FlushFolder(request.root);
    DebugOutput("___LOG_SDDEL_END_\n");
    return cleared ? ClearResult::kDone : ClearResult::kNotCleared;
}

bool StartMediaClear(const Medium& medium, uint64_t neededBytes, OutcomeSink sink) {
    const int download = CurrentDownloadState();
    if (download != 0 && download != 3 && download != 4)
        return false;
    WorkerSlot& slot = MediaClearWorkerSlot();
    if (!slot.WaitFor(kPreviousRunWaitMs)) {
        base::LogBoth("[StartMediaClear] a clearing is still running; request ignored");
        return false;
    }
    slot.Start([medium, neededBytes, sink = std::move(sink)](const WorkerTicket& ticket) {
        MediaClearWorker(medium, neededBytes, sink, ticket);
    });
    return true;
}

WorkerSlot& MediaClearWorkerSlot() {
    static WorkerSlot slot;
    return slot;
}

} // namespace media
