#pragma once
// Where the current update's files are kept: the download folder D and, inside it, the vehicle
// folder D\F named after the chosen vehicle. Worked out here and nowhere else; the batch, the
// controller, the update screen, the copy (its source) and mirevo-cli take the value.
#include "download/FileListStore.h"
#include "workflow/VehicleSelection.h"

#include <string>

namespace workflow {

struct DownloadLocation {
    std::string folder;        // D, the download folder setting, no trailing separator
    std::string vehicleName;   // F, the selection's folder name (already made safe)
    std::string vehicleFolder; // D\F
};

// The location of a vehicle folder name in a download folder.
DownloadLocation MakeDownloadLocation(const std::string& downloadFolder, const std::string& vehicleName);

// The download folder setting with the selection's folder name.
DownloadLocation DownloadLocationFor(const VehicleSelection& selection);
// The same for the current selection. The folder can change while the update screen shows, so
// callers ask again at each step instead of keeping it.
DownloadLocation CurrentDownloadLocation();

// What the file-list fetch needs at a location: the medium the update goes to and the latest
// versions come with it.
download::FileListContext FileListContextAt(const DownloadLocation& location);

} // namespace workflow
