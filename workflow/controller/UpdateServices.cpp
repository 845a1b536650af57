// The controller's services on the real layers.
#include "app/AppState.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/FetchFileLists.h"
#include "download/FileListStore.h"
#include "download/ListPath.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaClear.h"
#include "media/MediaDownloadLink.h"
#include "media/MediaSeams.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "workflow/controller/ControllerRegistry.h"
#include "workflow/controller/UpdateHooks.h"
#include "workflow/versions/VersionRecord.h"

#include <chrono>

namespace workflow {
namespace {

std::string DownloadFolder() {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex);
    return s.settings.downloadPath;
}

std::string VehicleFolder() {
    const download::FileListContext c = download::CurrentFileListContext();
    return download::JoinVehiclePath(c.downloadFolder, c.vehicleName);
}

void CreateDownloadFolders() {
    platform::CreateFolderTree(DownloadFolder());
    platform::CreateFolderTree(VehicleFolder());
}

bool FreeBytes(const std::string& path, uint64_t& available) {
    const std::string root = platform::DriveRootOf(path);
    platform::FreeSpace space;
    if (root.empty() || platform::GetFreeSpace(root, space) != platform::kOk)
        return false;
    available = space.available;
    return true;
}

ListTotals CurrentTotals() {
    const download::FileListStore& store = download::FileLists();
    ListTotals t;
    t.totalBytes = store.TotalBytes();
    t.fileCount = store.Count();
    t.needCount = store.NeedsDownloadCount();
    t.presentBytes = store.PresentBytes();
    t.presentCount = store.PresentCount();
    t.partialBytes = store.PartialBytes();
    return t;
}

// The room clearing would leave: the free space plus what the old update's folders hold. A
// medium whose free space cannot be read is left to the clearing worker, which tells the user.
bool MediumHasRoom(const std::string& root, uint64_t bytes) {
    uint64_t available = 0;
    if (!FreeBytes(root, available))
        return true;
    uint64_t reclaimable = 0;
    for (const std::string& path : media::ClearRequestFromStore(root, download::FileLists()).paths)
        media::DirectorySize(path, reclaimable);
    return available + reclaimable >= bytes;
}

bool StartDownload() {
    CreateDownloadFolders();
    download::SetDownloadProgressCallback(&DownloadProgressCallback);
    return download::StartDownloadBatch(download::FileLists(), VehicleFolder());
}

bool StartCopy(const std::string& source, const std::string& target) {
    CreateDownloadFolders();
    media::RegisterCopyReporter(&CopyProgressCallback);
    media::SetCopyBytesReporter(&CopyProgressCallback);
    return media::StartInstall(std::string_view(source), std::string_view(target));
}

} // namespace

UpdateServices DefaultUpdateServices() {
    UpdateServices s;
    s.prepareUpdate = [] { return RefreshLocalVersionRecord(); };
    s.isMediumCurrent = [] { return IsMediumCurrent(); };
    s.fetchFileLists = [] { return download::FetchFileLists(nullptr); };
    s.listTotals = CurrentTotals;
    s.hasFreeSpace = [](const std::string& path, uint64_t bytes) {
        uint64_t available = 0;
        return FreeBytes(path, available) && available >= bytes;
    };
    s.mediumHasRoom = MediumHasRoom;
    s.startDownload = StartDownload;
    s.pauseDownload = [] { download::PauseDownload(); };
    s.stopDownload = [] { download::UI_StopDownload(); };
    s.batchEnded = [] { return download::WaitDownloadBatch(0); };
    s.startFormat = [](const std::string& drive) { media::StartFormat(drive); };
    s.startClear = [](const std::string& root) { media::StartMediaClear(std::string_view(root)); };
    s.startInstall = StartCopy;
    s.stopAllWorkers = [] { media::StopAllWorkers(); };
    s.deleteFileIfExists = [](const std::string& path) {
        if (platform::PathExists(path) && !platform::IsDirectory(path))
            platform::DeleteFile(path);
    };
    s.tickMs = [] {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    s.downloadFolder = DownloadFolder;
    s.vehicleFolder = VehicleFolder;
    s.timeStamp = [] { return download::LocalTimeStamp(); };
    return s;
}

} // namespace workflow
