#pragma once
// The firmware records of a medium (or of the download folder, which mirrors its layout):
// R "swversion\\swversion.info" and R "swversion\\sdversion.info", each one line of UTF-8.
// Any thread; they touch only files and read the run's latest firmware version
// (service::Facts().firmwareVersion) under its lock.
#include "platform/Folder.h"

#include <string>
#include <string_view>

namespace media {

// Deletes both records and the "swversion" folder when it is then empty. False only when the
// root is shorter than 3 characters ("E:" is refused: it names no folder on the drive).
bool DeleteMediaVersionRecords(std::string_view root);

// Writes service::Facts().firmwareVersion into both records (UTF-8, no line end), each flushed to the
// device. False when the root is shorter than 3 characters or a record cannot be written.
bool WriteMediaVersionRecords(std::string_view root);
// The same with the text given (in the narrow code page).
bool WriteMediaVersionRecords(std::string_view root, std::string_view firmwareVersion);
// The same through the medium's root held open since the copy began: the records can only land on
// the file system the files went to, never on another one mounted at the same place meanwhile.
bool WriteMediaVersionRecords(const platform::Folder& root, std::string_view firmwareVersion);
// service::Facts().firmwareVersion, what the records of this run carry.
std::string LatestFirmwareRecord();

// R with a trailing backslash, or empty when R is shorter than 3 characters.
std::string RecordRoot(std::string_view root);

// True when a listed relative path ("\\swversion\\swversion.info", any case, either separator)
// names one of the records. Such a file is the program's to write: the download batch writes the
// records over it, and the medium gets them last, after every other file.
bool IsRecordPath(std::string_view relativePath);

} // namespace media
