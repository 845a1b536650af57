/*
 * Turns list answers into entries, sorts them by a check against the disk into present and still
 * to be downloaded, and keeps the totals, the list files and the delete set in step. Reset has to
 * come first: it sets the context and vehicle folder and prepares the CRC cache that the disk
 * check uses. The lists are then parsed one after the other into the same store, so entries,
 * totals and the names used to find duplicates add up until the next Reset.
 */
#include "download/FileListStore.h"

#include "base/DebugLog.h"
#include "base/PathRules.h"
#include "download/CCachedCRCChecker.h"
#include "download/ListAnswer.h"
#include "download/ListPath.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cstring>
#include <string>

namespace download {
namespace {

const char* const kDeleteNames[] = {"DATA",         "NAVI",      "vr2_6",         "CORVEXPLUS",
                                    "CORVEXPLUS_M", "swversion", "VRANO_Navi.apk"};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line feeds go between lines only, with none after the last.
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}

} // namespace

uint64_t FileTimeFromListStamp(uint64_t t) {
    int digits = 0;
    for (uint64_t v = t; v; v /= 10)
        ++digits;
    // Cuts a longer stamp to whole seconds: 1700000000123 has 13 digits, loses three and becomes
    // 1700000000. Adding the 11644473600 seconds from 1601 to 1970 and scaling to 100-ns units
    // gives 133444736000000000.
    for (int i = digits; i > 10; --i)
        t /= 10;
    return (static_cast<uint64_t>(static_cast<uint32_t>(t)) + 11644473600ULL) * 10000000ULL;
}

FileListStore::FileListStore() {
    m_fileList.Init(sizeof(FileEntry), 100);
}

FileListStore& FileLists() {
    static FileListStore store;
    return store;
}

int FileListStore::NeedsDownloadCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += At(i)->needsDownload ? 1 : 0;
    return n;
}

void FileListStore::Reset(const FileListContext& context) {
    m_fileList.Clear();
    m_totalBytes = m_downloadBytes = m_presentBytes = m_partialBytes = 0;
    m_presentCount = 0;
    m_refusedCount = 0;
    m_names.Clear();
    m_context = context;
    platform::CreateFolderTree(context.downloadFolder);
    // Our record files beside the vehicle folders are written through temporaries; a killed run
    // leaves them behind.
    platform::RemoveStaleTemporaries(context.downloadFolder);
    m_vehicleFolder = JoinVehiclePath(context.downloadFolder, context.vehicleName);
    platform::CreateFolderTree(m_vehicleFolder);
    m_vtFileListMap.clear();
    m_vtFileListFirmware.clear();
    m_setSDcardPathDel.clear();

    // Cleared before loading: a vehicle without crc.dat must not inherit the previous one's entries.
    CCachedCRCChecker& cache = CrcCache();
    cache.Clear();
    cache.SetCacheFilePath(VehicleRecordPath(context.downloadFolder, context.vehicleName, "crc.dat"));
    cache.SetBaseFolder(m_vehicleFolder);
    cache.Load();
    cache.Reconcile(context.latestFirmware, context.latestMap);
}

FileEntry FileListStore::BuildEntry(const ListedFile& file, int kind, int index) {
    FileEntry entry;
    // Zeroing the whole record gives the fields not set below their defaults: not verified, not
    // refused, no download needed yet, and size 0 for a refused entry.
    std::memset(&entry, 0, sizeof entry);
    entry.kind = kind;
    if (file.fault) {
        // Kept, refused, under what the list called it (or its place in the list), for the reports.
        base::LogBoth("[FILELIST] refused entry %d: path [%s]: %s", index + 1, file.path.c_str(), file.fault);
        ++m_refusedCount;
        // An entry without a path is shown by its place, counted from 1: index 2 becomes "#3".
        const std::string named = file.path.empty() ? "#" + std::to_string(index + 1) : file.path;
        const std::string shown = platform::CutAtCharBoundary(named.c_str(), kPathField - 1);
        std::memcpy(entry.path, shown.c_str(), shown.size() + 1);
        std::memcpy(entry.localPath, shown.c_str(), shown.size() + 1);
        entry.refused = 1;
        return entry;
    }
    entry.modifiedTime = FileTimeFromListStamp(file.stamp);
    // Needs a path of at most 259 bytes, as the copy has no length test of its own; a longer one
    // must carry a fault before it gets here.
    std::memcpy(entry.path, file.path.c_str(), file.path.size() + 1);
    std::memcpy(entry.localPath, file.path.c_str(), file.path.size() + 1);
    entry.size = file.size;
    entry.crc = file.crc;
    return entry;
}

int FileListStore::ParseFileList(std::string_view answer, int kind) {
    std::optional<std::vector<ListedFile>> files = ReadListAnswer(answer);
    // Returns before anything is changed, so the caller can fetch again and parse the new answer
    // without a Reset.
    if (!files) {
        base::LogBoth("[FILELIST] the answer is no update list (%zu bytes)", answer.size());
        return -1;
    }
    for (size_t i = 0; i < files->size(); ++i) {
        ListedFile& file = (*files)[i];
        if (!file.fault) {
            const ListedNames::Seen seen = m_names.Add(file);
            if (seen == ListedNames::Seen::kRepeat) {
                base::LogBoth("[FILELIST] entry %zu lists [%s] again", i + 1, file.path.c_str());
                // Skipped before the totals are touched, so a file listed twice is not counted
                // twice.
                continue;
            }
            // Setting the fault before BuildEntry sends a clashing entry down the same refused
            // path as one that was faulty in the list.
            if (seen == ListedNames::Seen::kClash)
                file.fault = "another entry names the same file on the medium";
        }
        FileEntry entry = BuildEntry(file, kind, static_cast<int>(i));
        // A refused entry never reaches the disk check, so it is also absent from the list files.
        // It adds 0 bytes but is still marked as needing download, which keeps the update from
        // looking complete.
        if (!entry.refused && IsPassFile(entry, kind)) {
            m_presentBytes += entry.size;
            ++m_presentCount;
        } else {
            m_downloadBytes += entry.size;
            entry.needsDownload = 1;
        }
        m_totalBytes += entry.size;
        m_fileList.Add(&entry);
    }
    // Both list files are rewritten after each answer, so the file of a kind not parsed yet is
    // written without lines until its turn comes.
    WriteListFiles();
    RebuildDeleteSet();
    base::TimedLog("m_fileList.getCount() : %d", Count());
    return Count();
}

void FileListStore::WriteListFiles() {
    const FileListContext& c = m_context;
    base::TimedLog("m_vtFileListMap size: %d", static_cast<int>(m_vtFileListMap.size()));
    platform::WriteFileAtomic(VehicleRecordPath(c.downloadFolder, c.vehicleName, "FileListMap.dat"),
                              JoinLines(m_vtFileListMap));
    base::TimedLog("m_vtFileListFirmware size: %d", static_cast<int>(m_vtFileListFirmware.size()));
    platform::WriteFileAtomic(VehicleRecordPath(c.downloadFolder, c.vehicleName, "FileListFirmware.dat"),
                              JoinLines(m_vtFileListFirmware));
}

void FileListStore::RebuildDeleteSet() {
    m_setSDcardPathDel.clear();
    // Without a root the set stays empty, because the bare names would be relative paths. The root
    // is joined as it stands and must end in a separator: "E:\" gives "E:\DATA".
    if (!m_context.targetRoot.empty()) {
        for (const char* name : kDeleteNames)
            m_setSDcardPathDel.insert(m_context.targetRoot + name);
    }
    base::TimedLog("m_setSDcardPathDel size: %d", static_cast<int>(m_setSDcardPathDel.size()));
    for (const std::string& path : m_setSDcardPathDel)
        base::TimedLog("  %s", path.c_str());
}

// Not a pure test: each call also appends the path to the list of its kind, and a failed check may
// add to the partial bytes, so a second call for the same entry counts it twice.
bool FileListStore::IsPassFile(const FileEntry& entry, int kind) {
    const std::string rel = base::ToBackslashes(entry.localPath);
    (kind != 0 ? m_vtFileListMap : m_vtFileListFirmware).push_back(rel);
    const std::string full = JoinVehiclePath(m_vehicleFolder, rel);
    const platform::FileInfo info = platform::GetFileInfo(full);
    if (!info.exists || info.isDirectory)
        return false;
    bool pass = info.size == entry.size;
    // The CRC is needed only when the size already matches and a CRC is listed.
    if (pass && entry.crc != 0) {
        base::LogBoth("%s CRC 체크 시작..", full.c_str());
        uint32_t crc = 0;
        // A failed check leaves 0, which cannot equal the listed CRC because that is nonzero here,
        // so the file counts as not passed.
        if (!CrcCache().CachedCheck(full, &crc, kind))
            crc = 0;
        base::LogBoth("%s CRC 체크 완료..", full.c_str());
        pass = crc == entry.crc;
    }
    // Counts what is on disk, not what is missing: 400 bytes of a listed 1000 add 400. A file of
    // the right size with a wrong CRC adds its full size.
    if (!pass)
        m_partialBytes += info.size;
    return pass;
}

int ParseFileList(std::string_view answer, int kind) {
    return FileLists().ParseFileList(answer, kind);
}
bool IsPassFile(const FileEntry& entry, int kind) {
    return FileLists().IsPassFile(entry, kind);
}

// Appends to lines without clearing them, so the caller passes an empty vector to get this file
// alone. An empty file succeeds and adds nothing.
bool ReadListFile(std::string_view path, std::vector<std::string>& lines) {
    std::string text;
    if (!platform::IsDirectory(path) && platform::PathExists(path)) {
        if (platform::ReadFileToString(path, text) != platform::kOk)
            return false;
    } else {
        return false;
    }
    size_t start = 0;
    // A final line feed makes no extra entry: "a\nb\n" gives two lines, while an empty line in the
    // middle is kept.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 1023)
            break;
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

} // namespace download
