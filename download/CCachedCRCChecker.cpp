/*
 * Answers CRC requests from a map and a firmware table while a file's size and write time match
 * the stored stamp, and hashes the file otherwise. Keys are full paths in memory but lose the base
 * folder on disk, so base folder and cache path must be set before Load. Load reads crc.dat and
 * then the journal, Reconcile drops a set of another version, Record adds to table and journal,
 * and Save writes everything and removes the journal. Methods call each other while holding the
 * mutex, which is why it is recursive.
 */
#include "download/CCachedCRCChecker.h"

#include "base/PathRules.h"
#include "download/CrcJournal.h"
#include "platform/Files.h"

#include <cinttypes>
#include <cstdio>

namespace download {
namespace {

// A longer line is skipped whole; if it was a FILE line, its table falls short of COUNT and
// LoadText returns false.
constexpr size_t kMaxLineChars = 1022;

// The unsigned value of the leading decimal digits; *used receives how many characters were read.
uint64_t LeadingDigits(std::string_view text, size_t* used) {
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // A digit that could overflow is dropped but still counted in *used, so the caller skips
        // the whole run of digits.
        if (value <= (UINT64_MAX - 9) / 10)
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (used)
        *used = i;
    return value;
}

// "crc[|size|mtime]" after the path.
CCachedCRCChecker::Entry ParseEntryValue(std::string_view text) {
    // "7|20|30" gives crc 7, size 20, time 30 and stamped; "7" or "7|20" gives only the crc, and
    // CachedCheck never accepts an unstamped entry.
    CCachedCRCChecker::Entry entry;
    size_t used = 0;
    entry.crc = static_cast<uint32_t>(LeadingDigits(text, &used));
    text.remove_prefix(used);
    if (text.size() < 2 || text[0] != '|')
        return entry;
    size_t sizeUsed = 0;
    const uint64_t size = LeadingDigits(text.substr(1), &sizeUsed);
    text.remove_prefix(1 + sizeUsed);
    if (sizeUsed == 0 || text.size() < 2 || text[0] != '|')
        return entry;
    size_t timeUsed = 0;
    const uint64_t time = LeadingDigits(text.substr(1), &timeUsed);
    if (timeUsed == 0)
        return entry;
    entry.size = size;
    entry.writeTime = time;
    entry.stamped = true;
    return entry;
}

} // namespace

CCachedCRCChecker& CrcCache() {
    static CCachedCRCChecker cache;
    return cache;
}

bool CCachedCRCChecker::CachedCheck(std::string_view path, uint32_t* crc, int kind) {
    // Size and time are taken before hashing: if the file changes during the read, the stored
    // stamp no longer fits and the next call hashes again.
    const platform::FileInfo info = platform::GetFileInfo(path);
    {
        // The lock ends with this block, so a long hash does not hold up other users of the
        // tables.
        std::lock_guard lock(m_mutex);
        const Table& table = TableOf(kind);
        auto it = table.find(std::string(path));
        if (it != table.end() && it->second.stamped && info.exists && it->second.size == info.size &&
            it->second.writeTime == info.writeTime) {
            *crc = it->second.crc;
            return true;
        }
    }
    if (!Check(path, crc))
        return false;
    Entry entry;
    entry.crc = *crc;
    entry.size = info.size;
    entry.writeTime = info.writeTime;
    entry.stamped = info.exists;
    AddEntry(path, entry, kind);
    return true;
}

void CCachedCRCChecker::Clear() {
    std::lock_guard lock(m_mutex);
    ClearLocked();
}

void CCachedCRCChecker::ClearLocked() {
    m_mapVersion.clear();
    m_firmwareVersion.clear();
    m_mapTable.clear();
    m_firmwareTable.clear();
    m_changed = true;
}

void CCachedCRCChecker::Add(std::string_view path, uint32_t crc, int kind) {
    const platform::FileInfo info = platform::GetFileInfo(path);
    Entry entry;
    entry.crc = crc;
    entry.size = info.size;
    entry.writeTime = info.writeTime;
    entry.stamped = info.exists;
    AddEntry(path, entry, kind);
}

void CCachedCRCChecker::AddEntry(std::string_view path, const Entry& entry, int kind) {
    std::lock_guard lock(m_mutex);
    TableOf(kind)[std::string(path)] = entry;
    m_changed = true;
}

void CCachedCRCChecker::Record(std::string_view path, uint32_t crc, int kind) {
    Add(path, crc, kind);
    std::lock_guard lock(m_mutex);
    if (m_cacheFilePath.empty())
        return;
    // Takes the stamp Add stored, so that table and journal agree on size and time.
    Entry entry;
    Lookup(path, kind, &entry);
    const std::string line = CrcJournalLine(kind, Relative(path), entry);
    platform::File journal;
    // A journal that cannot be written only costs a fresh CRC after a kill; the table has it.
    if (journal.Open(CrcJournalPath(m_cacheFilePath), platform::File::kAppend) == platform::kOk)
        journal.Write(line.data(), line.size());
}

void CCachedCRCChecker::ReplayJournal() {
    std::string text;
    if (platform::ReadFileToString(CrcJournalPath(m_cacheFilePath), text) != platform::kOk)
        return;
    size_t start = 0;
    // Lines are applied in file order, so a later one for the same path replaces the earlier one
    // and also what crc.dat said.
    for (size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        int kind = 0;
        std::string rel;
        Entry entry;
        if (ParseCrcJournalLine(std::string_view(text).substr(start, end - start), &kind, &rel, &entry))
            AddEntry(m_baseFolder + rel, entry, kind);
    }
}

bool CCachedCRCChecker::Forget(std::string_view relativePath) {
    const std::string wanted = base::PlaceBelowRoot(relativePath);
    std::lock_guard lock(m_mutex);
    bool forgotten = false;
    for (Table* table : {&m_mapTable, &m_firmwareTable}) {
        // The match is on the PlaceBelowRoot form, not on the key as stored, so a find would not
        // do. Several spellings of one file can be stored, hence no stop at the first hit.
        for (auto it = table->begin(); it != table->end();) {
            if (base::PlaceBelowRoot(Relative(it->first)) == wanted) {
                it = table->erase(it);
                forgotten = true;
            } else {
                ++it;
            }
        }
    }
    m_changed = m_changed || forgotten;
    return forgotten;
}

// With base "D:\F", "D:\F\NAVI\a.bin" becomes "\NAVI\a.bin". The prefix is compared byte for byte,
// and a path without it comes back whole. The result points into the argument, which must outlive
// it.
std::string_view CCachedCRCChecker::Relative(std::string_view path) const {
    if (!m_baseFolder.empty() && path.substr(0, m_baseFolder.size()) == m_baseFolder)
        path.remove_prefix(m_baseFolder.size());
    return path;
}

void CCachedCRCChecker::LoadLine(std::string_view line, int& section, long counts[2]) {
    // section doubles as the kind for TableOf and the index into counts: 1 is map, 0 firmware, and
    // -1 means no header yet, when other lines are ignored.
    if (line == "[MAP]") {
        section = 1;
        return;
    }
    if (line == "[FIRMWARE]") {
        section = 0;
        return;
    }
    if (section < 0)
        return;
    const size_t eq = line.find('=');
    // An empty value is ignored, so "VERSION=" leaves the version empty and LoadText returns
    // false.
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == line.size())
        return;
    const std::string_view name = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (name == "VERSION") {
        (section ? m_mapVersion : m_firmwareVersion) = std::string(value);
    } else if (name.substr(0, 4) == "FILE") {
        const size_t bar = value.find('|');
        if (bar == std::string_view::npos || bar == 0 || bar + 1 == value.size())
            return;
        const std::string full = m_baseFolder + std::string(value.substr(0, bar));
        TableOf(section)[full] = ParseEntryValue(value.substr(bar + 1));
    } else if (name == "COUNT") {
        counts[section] = static_cast<long>(LeadingDigits(value, nullptr) & 0x7fffffff);
    }
}

bool CCachedCRCChecker::Load() {
    std::lock_guard lock(m_mutex);
    m_lastLoadOk = false;
    if (m_cacheFilePath.empty())
        return false;
    std::string text;
    const bool ok = platform::ReadFileToString(m_cacheFilePath, text) == platform::kOk && LoadText(text);
    // Must follow LoadText, which clears the tables. The COUNT check is over by then, so journal
    // entries cannot upset it; the journal is read even when crc.dat is missing or inconsistent.
    ReplayJournal();
    return ok;
}

bool CCachedCRCChecker::LoadText(std::string_view text) {
    std::lock_guard lock(m_mutex);
    ClearLocked();
    int section = -1;
    long counts[2] = {0, 0};
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.size() > kMaxLineChars)
            continue;
        LoadLine(line, section, counts);
    }
    // A repeated path fills one slot, so COUNT=3 with two distinct paths compares 2 with 3 and
    // fails. The entries read stay in the tables even then.
    m_lastLoadOk = !m_mapVersion.empty() && !m_firmwareVersion.empty() &&
                   static_cast<long>(m_mapTable.size()) == counts[1] &&
                   static_cast<long>(m_firmwareTable.size()) == counts[0];
    return m_lastLoadOk;
}

std::string CCachedCRCChecker::Serialize() const {
    std::string out;
    // The longest use is three separators, 10 + 20 + 20 digits, a line feed and the terminating
    // null: 55 of 64 characters. Paths go straight to out, whatever their length.
    char line[64];
    auto writeSection = [&](const char* header, const std::string& version, const Table& table) {
        out += header;
        out += "\nVERSION=" + version + "\n";
        std::snprintf(line, sizeof line, "COUNT=%d\n", static_cast<int>(table.size()));
        out += line;
        int index = 0;
        for (const auto& [path, entry] : table) {
            const std::string_view rel = Relative(path);
            std::snprintf(line, sizeof line, "FILE_%d=", ++index);
            out += line;
            out += rel;
            std::snprintf(line, sizeof line, "|%u|%" PRIu64 "|%" PRIu64 "\n", entry.crc, entry.size,
                          entry.writeTime);
            out += line;
        }
    };
    writeSection("[MAP]", m_mapVersion, m_mapTable);
    writeSection("[FIRMWARE]", m_firmwareVersion, m_firmwareTable);
    return out;
}

bool CCachedCRCChecker::Save() {
    std::lock_guard lock(m_mutex);
    if (m_cacheFilePath.empty())
        return false;
    // Written through a temporary file and a rename: a crash mid-save keeps the previous cache.
    if (platform::WriteFileAtomic(m_cacheFilePath, Serialize()) != platform::kOk)
        return false;
    // Only after the new file is in place: a kill between the two steps leaves a journal whose
    // entries crc.dat already has. The lock keeps Record from appending a line that would be
    // deleted unsaved.
    platform::DeleteFile(CrcJournalPath(m_cacheFilePath));
    m_changed = false;
    return true;
}

void CCachedCRCChecker::Reconcile(std::string_view latestFirmware, std::string_view latestMap) {
    std::lock_guard lock(m_mutex);
    // Without a consistent crc.dat the versions read prove nothing, so both become the latest;
    // entries already in the tables stay and are still checked by their stamps.
    if (!m_lastLoadOk) {
        m_firmwareVersion = std::string(latestFirmware);
        m_mapVersion = std::string(latestMap);
        m_changed = true;
        return;
    }
    if (m_firmwareVersion != latestFirmware) {
        m_firmwareTable.clear();
        m_firmwareVersion = std::string(latestFirmware);
        m_changed = true;
    }
    if (m_mapVersion != latestMap) {
        m_mapTable.clear();
        m_mapVersion = std::string(latestMap);
        m_changed = true;
    }
}

void CCachedCRCChecker::SetCacheFilePath(std::string_view path) {
    std::lock_guard lock(m_mutex);
    m_cacheFilePath = std::string(path);
}
// Call before Load: keys already in the tables keep the folder they were built with.
void CCachedCRCChecker::SetBaseFolder(std::string_view folder) {
    std::lock_guard lock(m_mutex);
    m_baseFolder = std::string(folder);
}
// Changes the label only; unlike Reconcile, it keeps the table's entries.
void CCachedCRCChecker::SetMapVersion(std::string_view version) {
    std::lock_guard lock(m_mutex);
    m_mapVersion = std::string(version);
    m_changed = true;
}
void CCachedCRCChecker::SetFirmwareVersion(std::string_view version) {
    std::lock_guard lock(m_mutex);
    m_firmwareVersion = std::string(version);
    m_changed = true;
}
std::string CCachedCRCChecker::MapVersion() const {
    std::lock_guard lock(m_mutex);
    return m_mapVersion;
}
std::string CCachedCRCChecker::FirmwareVersion() const {
    std::lock_guard lock(m_mutex);
    return m_firmwareVersion;
}
bool CCachedCRCChecker::IsChanged() const {
    std::lock_guard lock(m_mutex);
    return m_changed;
}
size_t CCachedCRCChecker::Count(int kind) const {
    std::lock_guard lock(m_mutex);
    return TableOf(kind).size();
}
// Does not look at the file, so the entry may be out of date; *out is left alone when nothing is
// found.
bool CCachedCRCChecker::Lookup(std::string_view path, int kind, Entry* out) const {
    std::lock_guard lock(m_mutex);
    const Table& table = TableOf(kind);
    auto it = table.find(std::string(path));
    if (it == table.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

} // namespace download
