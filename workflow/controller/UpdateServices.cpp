// The controller's services on the real layers.
#include "app/Settings.h"
#include "base/Clock.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/FetchFileLists.h"
#include "download/FileListStore.h"
#include "download/ListPath.h"
#include "media/ChosenDrives.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaClear.h"
#include "media/MediaRecordReader.h"
#include "media/MediaRecords.h"
#include "media/Medium.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Volumes.h"
#include "service/ServiceEndpoint.h"
#include "workflow/DownloadLocation.h"
#include "workflow/MediaDownloadLink.h"
#include "workflow/controller/ControllerRegistry.h"
#include "workflow/controller/UpdateHooks.h"
#include "workflow/versions/VersionRecord.h"

#include <chrono>
#include <cstring>

namespace workflow {
namespace {

// Run right before the batch and again right before the copy, each time with the location as it is
// then, so a download folder chosen in between gets its folders too.
void CreateDownloadFolders(const DownloadLocation& location) {
    platform::CreateFolderTree(location.folder);
    platform::CreateFolderTree(location.vehicleFolder);
}

// The space is measured at the drive's root, so the path itself need not exist yet. On false, for
// a path without a drive root or a drive that cannot be read, available keeps its old value.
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

// The medium the user's choice names: the selected drive, as it is now.
media::Medium ChosenMedium() {
    std::string root;
    {
        // The mutex covers only the copying of the string. The drive is described after the lock
        // is gone, so a slow drive does not hold up other users of the choice.
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex); // the selected drive
        root = d.selectedDrive;
    }
    return root.empty() ? media::Medium{} : media::DescribeMedium(root);
}

void CompareWithChosenMedium(const media::Medium& medium) {
    // Without a medium the comparison still runs, on default-constructed records, instead of being
    // skipped.
    const media::MediumRecords records =
        medium.Empty() ? media::MediumRecords{} : media::ReadMediumRecords(medium.root);
    CompareWithMedium(records.sdVersion, records.firmwareVersion, records.mapVersion);
}

// A listed file counts as there when its size is the listed one; its CRC was checked by the batch,
// which reports the files whose CRC differs.
std::vector<std::string> IncompleteFiles() {
    const download::FileListStore& store = download::FileLists();
    const std::string folder = CurrentDownloadLocation().vehicleFolder;
    std::vector<std::string> missing;
    for (int i = 0; i < store.Count(); ++i) {
        const download::FileEntry* entry = store.At(i);
        // The store may give no entry for an index; such a gap is not counted as missing.
        if (!entry)
            continue;
        // localPath is a fixed-size array: the length is bounded by its size, so a path that fills
        // it without a closing zero is not read past its end.
        const std::string relative(entry->localPath, strnlen(entry->localPath, sizeof entry->localPath));
        if (media::IsRecordPath(relative))
            continue; // the batch writes the records over a listed one
        const platform::FileInfo info = platform::GetFileInfo(download::JoinVehiclePath(folder, relative));
        // With 1000 bytes listed, a file of 600 is reported and so is a folder of that name; a
        // file of 1000 with wrong content passes here.
        if (!info.exists || info.isDirectory || info.size != entry->size)
            missing.push_back(relative);
    }
    return missing;
}

bool StartDownload() {
    const DownloadLocation location = CurrentDownloadLocation();
    CreateDownloadFolders(location);
    // Set before the batch starts, so that its first progress already finds the callback.
    download::SetDownloadProgressCallback(&DownloadProgressCallback);
    download::SetTellConnectFailures(false); // the controller retries, then tells
    return download::StartDownloadBatch(download::FileLists(), location.vehicleFolder,
                                        service::CurrentServiceEndpoint());
}

// The medium phase's copy, on the copy worker; its events go to the controller of the moment.
bool StartCopy(const std::string& source, const media::Medium& target) {
    CreateDownloadFolders(CurrentDownloadLocation());
    // Preparation and bytes stay at their defaults: CopyParamFor reads only the list, the source
    // and the verify flag from the job.
    MediumJob job;
    job.medium = target;
    job.list = media::InstallListFromStore(download::FileLists());
    job.source = source;
    job.verify = app::AppSettings().verifyAfterCopy;
    media::CopyPorts ports;
    ports.outcome = HandOutcomeToController;
    // The callback takes the 64-bit value as two halves, low first: 5368709120 (5 GiB) goes over
    // as 1073741824 and 1. The text is lent for the length of the call.
    ports.event = [](int event, uint64_t value, const std::string& text) {
        CopyProgressCallback(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                             text.c_str());
    };
    return media::StartInstall(CopyParamFor(job, target, std::move(ports)));
}

} // namespace

UpdateServices DefaultUpdateServices() {
    UpdateServices s;
    s.stepsOnWorker = true;
    s.prepareUpdate = [] { return RefreshLocalVersionRecord(); };
    s.isMediumCurrent = [] { return IsMediumCurrent(); };
    s.chosenMedium = ChosenMedium;
    // The empty folder is never asked about: the next statement replaces that probe with one that
    // looks up the current folder at each call.
    s.probes = RealProbes({});
    s.probes.holdsDownloadFolder = [](const media::Medium& medium) { // the folder may change meanwhile
        return media::MediumHoldsPath(medium, CurrentDownloadLocation().folder);
    };
    s.compareWithMedium = CompareWithChosenMedium;
    s.fetchFileLists = [] { return download::FetchFileLists(FileListContextAt(CurrentDownloadLocation())); };
    s.listTotals = CurrentTotals;
    s.incompleteFiles = IncompleteFiles;
    // Free space that cannot be read counts as not enough, unlike in the medium phase's room
    // probe, which lets such a medium pass.
    s.hasFreeSpace = [](const std::string& path, uint64_t bytes) {
        uint64_t available = 0;
        return FreeBytes(path, available) && available >= bytes;
    };
    s.startDownload = StartDownload;
    s.pauseDownload = [] { download::PauseDownload(); };
    s.stopDownload = [] { download::UI_StopDownload(); };
    // Zero as the wait makes this a question about the batch rather than a wait for its end.
    s.batchEnded = [] { return download::WaitDownloadBatch(0); };
    s.startFormat = [](const media::Medium& medium) {
        return media::StartFormat(medium, HandOutcomeToController);
    };
    s.startClear = [](const media::Medium& medium, uint64_t bytes) {
        return media::StartMediaClear(medium, bytes, HandOutcomeToController);
    };
    s.startInstall = StartCopy;
    s.stopAllWorkers = [] { media::StopAllWorkers(); };
    // A folder at that path is left alone, and a missing file is no error.
    s.deleteFileIfExists = [](const std::string& path) {
        if (platform::PathExists(path) && !platform::IsDirectory(path))
            platform::DeleteFile(path);
    };
    s.tickMs = [] {
        using namespace std::chrono;
        // The steady clock does not jump when the system time is set. Its zero point means
        // nothing, so only differences between two readings are of use.
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    s.location = CurrentDownloadLocation;
    s.timeStamp = [] { return download::LocalTimeStamp(); };
    s.quitting = [] { return UI_IsQuitting() != 0; };
    return s;
}

} // namespace workflow
