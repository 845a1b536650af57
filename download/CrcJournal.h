#pragma once
// The journal beside crc.dat: one line per CRC taken since the last save, appended as each file
// is checked, so a batch costs one short append per file however large the cache is, and a
// killed run loses none of them. Save folds the journal into crc.dat and removes it.
//
// A line is "M|path|crc|size|mtime" (F for the firmware set), the path without the base folder.
// The numbers are taken from the right, so a "|" inside a path does no harm; a line without its
// final line feed (cut by a kill) is ignored.
#include "download/CrcEntry.h"

#include <string>
#include <string_view>

namespace download {

std::string CrcJournalLine(int kind, std::string_view relativePath, const CrcEntry& entry);
// False for a line that is not of that form; the entry then comes back stamped.
bool ParseCrcJournalLine(std::string_view line, int* kind, std::string* relativePath, CrcEntry* entry);
// The journal's path for a cache file path.
std::string CrcJournalPath(std::string_view cacheFilePath);

} // namespace download
