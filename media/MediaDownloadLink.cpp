/*
 * Connects the download engine with the media code: small functions are registered so each side
 * can reach the other, and the store's file list is turned into copy lists and clear requests.
 * Both starters read the shared download::FileLists() when called, so it must be filled first.
 */
#include "media/MediaDownloadLink.h"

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
        // A null entry is skipped, so the result can be shorter than Count().
        const download::FileEntry* entry = store.At(i);
        if (!entry)
            continue;
        // The length is bounded by the array's size, so a path that fills localPath without a
        // closing NUL is not read past its end.
        list.push_back(
            {std::string(entry->localPath, strnlen(entry->localPath, sizeof entry->localPath)), entry->size});
    }
    return list;
}

ClearRequest ClearRequestFromStore(std::string_view root, const download::FileListStore& store) {
    ClearRequest request;
    request.root = std::string(root);
    // Taken from the store as it stands, not built from root as ClearRequestFor does; the two must
    // name the same medium.
    request.paths = store.m_setSDcardPathDel;
    request.neededBytes = store.TotalBytes();
    return request;
}

void StartMediaClear(std::string_view root) {
    StartMediaClear(ClearRequestFromStore(root, download::FileLists()));
}

bool StartInstall(std::string_view sourceRoot, std::string_view targetRoot) {
    return StartInstall(InstallListFromStore(download::FileLists()), sourceRoot, targetRoot);
}

} // namespace media
