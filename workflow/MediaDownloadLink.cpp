#include "workflow/MediaDownloadLink.h"

#include "download/DownloadBatch.h"
#include "download/DownloadTypes.h"
#include "download/FileListStore.h"

#include "media/MediaRecords.h"
#include "media/MediaSeams.h"
#include <cstring>

namespace media {

namespace {

int DownloadRunState() {
    return download::DownloadState.load();
}
void StopDownload() {
    download::UI_StopDownload();
}
void DeleteFolderRecords(const std::string& folder) {
    DeleteMediaVersionRecords(folder);
}
void WriteFolderRecords(const std::string& folder) {
    WriteMediaVersionRecords(folder);
}

} // namespace

void ConnectDownloadEngine() {
    SetDownloadStateQuery(DownloadRunState);
    SetDownloadWorkerStopper(StopDownload);
    download::SetVehicleRecordHooks(DeleteFolderRecords, WriteFolderRecords);
}

std::vector<InstallEntry> InstallListFromStore(const download::FileListStore& store) {
    std::vector<InstallEntry> list;
    list.reserve(static_cast<size_t>(store.Count()));
    for (int i = 0; i < store.Count(); ++i) {
        const download::FileEntry* entry = store.At(i);
        if (!entry)
            continue;
        // A refused entry keeps its place but no path: it fails like a path that leaves the
        // medium, untouched, so the medium never counts as complete.
        std::string relative =
            entry->refused
                ? std::string()
                : std::string(entry->localPath, strnlen(entry->localPath, sizeof entry->localPath));
        // A listed record is written last by the records step, never copied ahead of the update.
        if (!relative.empty() && IsRecordPath(relative))
            continue;
        list.push_back({std::move(relative), entry->size, entry->crc});
    }
    return list;
}

} // namespace media
