#pragma once
// CRCs of the vehicle folder's files, remembered per set (map, firmware) in D\F_crc.dat together
// with the versions they belong to.
//
// An entry is trusted only while the file keeps the size and modification time it had when its
// CRC was taken, so a file replaced or damaged behind the program's back is checked again. The
// file format stays readable by a reader that takes only the leading digits after the path:
// "FILE_n=\path|crc|size|mtime" (mtime in 100-ns units since 1601). Entries written without size
// and time are loaded but checked again on first use.
//
// Not thread-safe by design of the callers (the file-list fetch and the batch never overlap);
// a mutex still guards the tables so that a misuse cannot corrupt them.
#include "download/CCRCChecker.h"
#include "download/CrcEntry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace download {

class CCachedCRCChecker : public CCRCChecker {
  public:
    using Entry = CrcEntry;
    using Table = std::map<std::string, Entry>; // byte-wise ordered

    // kind != 0: map table; 0: firmware table.
    virtual bool CachedCheck(std::string_view path, uint32_t* crc, int kind);

    void Clear();
    // Stores the CRC with the file's present size and time (the file must be as it was hashed).
    void Add(std::string_view path, uint32_t crc, int kind);
    void AddEntry(std::string_view path, const Entry& entry, int kind);
    // Add, and the entry appended to the journal beside crc.dat (CrcJournal.h): what the batch
    // calls for every file it checks.
    void Record(std::string_view path, uint32_t crc, int kind);
    // Reads crc.dat, then the entries of its journal. The result tells whether crc.dat itself
    // was read and consistent.
    bool Load();
    // Load's reading of the file's text (also for the fuzzer).
    bool LoadText(std::string_view text);
    // Writes crc.dat with every entry (the journal's included) and removes the journal.
    bool Save();
    // Drops what is known of a file below the base folder ("\\NAVI\\a.bin", either separator), in
    // both tables: its next check reads it again. For a file that rotted behind an unchanged size
    // and time. True when an entry went.
    bool Forget(std::string_view relativePath);
    // Right after Load: drops a table whose version is not the latest one.
    void Reconcile(std::string_view latestFirmware, std::string_view latestMap);

    void SetCacheFilePath(std::string_view path);
    void SetBaseFolder(std::string_view folder);
    void SetMapVersion(std::string_view version);
    void SetFirmwareVersion(std::string_view version);

    std::string MapVersion() const;
    std::string FirmwareVersion() const;
    bool IsChanged() const;
    size_t Count(int kind) const;
    bool Lookup(std::string_view path, int kind, Entry* out) const;

  private:
    Table& TableOf(int kind) { return kind != 0 ? m_mapTable : m_firmwareTable; }
    const Table& TableOf(int kind) const { return kind != 0 ? m_mapTable : m_firmwareTable; }
    void ClearLocked();
    void LoadLine(std::string_view line, int& section, long counts[2]);
    std::string Serialize() const;
    std::string_view Relative(std::string_view path) const;
    void ReplayJournal();

    mutable std::recursive_mutex m_mutex;
    std::string m_mapVersion;
    Table m_mapTable;
    std::string m_firmwareVersion;
    Table m_firmwareTable;
    std::string m_cacheFilePath;
    std::string m_baseFolder;
    bool m_changed = true;
    bool m_lastLoadOk = false;
};

// The process's one cache.
CCachedCRCChecker& CrcCache();

} // namespace download
