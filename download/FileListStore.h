#pragma once
// The store of all listed files of the current update (map entries first, then firmware), the
// local list files D\F_FileListMap.dat / D\F_FileListFirmware.dat, and the media delete set.
// Filled by the file-list fetch (on its worker); read by the batch and the copy worker only
// after the fetch has returned.
#include "base/XSTRLIST.h"
#include "download/FileEntry.h"
#include "download/ListAnswer.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace download {

// What a fetch needs to know about the current vehicle and versions.
struct FileListContext {
    std::string downloadFolder; // D, no trailing separator
    std::string vehicleName;    // F
    std::string targetRoot;     // the medium root for the delete set ("E:\\"), may be empty
    std::string latestFirmware;
    std::string latestMap;
};

class FileListStore {
  public:
    FileListStore();

    // Empties the store, creates D and D\F, points the CRC cache at
    // D\F_crc.dat, loads and reconciles it.
    void Reset(const FileListContext& context);
    // Returns the number of entries now in m_fileList, or −1 (the store unchanged) when the
    // answer is no update list (ReadListAnswer). Entries that cannot be used, or that name a file
    // another entry of the update names otherwise, are kept, marked refused; a file listed twice
    // the same way is kept once.
    int ParseFileList(std::string_view answer, int kind);
    // True when the file is present with the listed size and (if listed) CRC.
    bool IsPassFile(const FileEntry& entry, int kind);

    int Count() const { return m_fileList.Count(); }
    FileEntry* At(int index) const { return static_cast<FileEntry*>(m_fileList.Get(index)); }
    int NeedsDownloadCount() const;
    uint64_t TotalBytes() const { return m_totalBytes; }
    uint64_t DownloadBytes() const { return m_downloadBytes; }
    uint64_t PresentBytes() const { return m_presentBytes; }
    int PresentCount() const { return m_presentCount; }
    uint64_t PartialBytes() const { return m_partialBytes; }
    int RefusedCount() const { return m_refusedCount; } // entries marked refused
    const std::string& VehicleFolder() const { return m_vehicleFolder; }
    const FileListContext& Context() const { return m_context; }

    XSTRLIST m_fileList;
    std::vector<std::string> m_vtFileListMap;
    std::vector<std::string> m_vtFileListFirmware;
    std::set<std::string> m_setSDcardPathDel;

  private:
    FileEntry BuildEntry(const ListedFile& file, int kind, int index);
    void WriteListFiles();
    void RebuildDeleteSet();

    FileListContext m_context;
    std::string m_vehicleFolder;
    uint64_t m_totalBytes = 0;
    uint64_t m_downloadBytes = 0;
    uint64_t m_presentBytes = 0;
    int m_presentCount = 0;
    uint64_t m_partialBytes = 0;
    int m_refusedCount = 0;
    ListedNames m_names; // of both lists: they go to the same medium
};

// The process's one store.
FileListStore& FileLists();

int ParseFileList(std::string_view answer, int kind);
bool IsPassFile(const FileEntry& entry, int kind);

// "modified_date" (seconds, or a longer stamp cut to its first ten digits) → file time.
uint64_t FileTimeFromListStamp(uint64_t stamp);

// Reads a list file one entry per line (at most 1023 characters; a longer line ends the
// reading there). False when the file cannot be opened.
bool ReadListFile(std::string_view path, std::vector<std::string>& lines);

} // namespace download
