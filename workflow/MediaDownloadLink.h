#pragma once
// Where the media workers meet the download engine: the copy list and the clearing request taken
// from the file-list store, and the seams the engine and the workers give each other.
#include "media/InstallWorker.h"
#include "media/MediaClear.h"

#include <string_view>
#include <vector>

namespace download {
class FileListStore;
}

namespace media {

// Plugs the download engine into the media seams (its run state gates formatting and clearing,
// StopAllWorkers stops its worker) and the media records into the engine (it deletes and writes
// them in the vehicle folder). Called once by the composition root.
void ConnectDownloadEngine();

// Every listed file but the records: its relative path (the entry's local path) and size, in list
// order.
std::vector<InstallEntry> InstallListFromStore(const download::FileListStore& store);

} // namespace media
