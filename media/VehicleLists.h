#pragma once
// The file lists of a medium's vehicle, from the download folder D alone (no server): the
// vehicle folder F whose record D\F_version.json names the model and submodel of the medium's
// firmware record, and the list answers the last list fetch kept beside it,
// D\F_FileListMap_HttpResponse.json and D\F_FileListFirmware_HttpResponse.json.
#include "download/ListAnswer.h"
#include "media/ReadBack.h"

#include <string>
#include <string_view>
#include <vector>

namespace media {

enum class ListsFound {
    kFound,
    kNoVehicle,  // no D\F_version.json names that model and submodel
    kNoLists,    // the vehicle is known but a list answer is missing
    kUnreadable, // a list answer is cut short or no list
};

struct VehicleLists {
    ListsFound found = ListsFound::kNoVehicle;
    std::string vehicleName;          // F
    std::string firmware;             // the firmware version D\F_version.json names
    std::string listFile;             // kNoLists, kUnreadable: the list answer at fault
    std::vector<ReadBackEntry> files; // the map list's files, then the firmware list's
};

// firmwareRecord: the first line of the medium's swversion.info. A vehicle folder whose record
// names the very same firmware wins over one that names only the same vehicle; among equals the
// first name in byte order.
VehicleLists FindVehicleLists(std::string_view downloadFolder, std::string_view firmwareRecord);

// One kept list answer: the line ">>  filename:  <path>,  len:  <bytes> \n", then the answer of
// that many bytes. False when the file is missing, cut short or holds no update list.
bool ReadListAnswerFile(std::string_view path, std::vector<ReadBackEntry>& out, download::ListedNames& names);

// The "files" of a list answer, by the download's rules (download::ReadListAnswer): an entry that
// cannot be used, or that names a file another entry of the update (names) names otherwise, is
// kept as refused; a file listed again the same way is kept once. False when it is no update list.
bool ParseListAnswer(std::string_view answer, std::vector<ReadBackEntry>& out, download::ListedNames& names);

} // namespace media
