/*
 * Builds a location from the folder setting and the selection's folder name, and from a location
 * the context for the file-list fetch. CurrentDownloadLocation passes through DownloadLocationFor
 * to MakeDownloadLocation, and nothing is cached, so each call sees the settings of that moment.
 */
#include "workflow/DownloadLocation.h"

#include "app/Settings.h"
#include "download/ListPath.h"
#include "media/DriveList.h"
#include "service/UpdateFacts.h"

#include <mutex>

namespace workflow {

DownloadLocation MakeDownloadLocation(const std::string& downloadFolder, const std::string& vehicleName) {
    return {downloadFolder, vehicleName, download::JoinVehiclePath(downloadFolder, vehicleName)};
}

DownloadLocation DownloadLocationFor(const VehicleSelection& selection) {
    // The folder chooser may replace the folder while a worker asks.
    return MakeDownloadLocation(app::DownloadFolder(), selection.folderName);
}

DownloadLocation CurrentDownloadLocation() {
    return DownloadLocationFor(CurrentSelection());
}

download::FileListContext FileListContextAt(const DownloadLocation& location) {
    download::FileListContext c;
    c.downloadFolder = location.folder;
    c.vehicleName = location.vehicleName;
    c.targetRoot = media::TargetDriveRoot();
    // Locked only after the target drive is looked up; both versions are copied under one lock so
    // that they belong together.
    service::UpdateFacts& f = service::Facts();
    std::lock_guard lock(f.mutex); // the latest versions, written by other steps
    c.latestFirmware = f.latest.firmware;
    c.latestMap = f.latest.map;
    return c;
}

} // namespace workflow
