#include "download/FileListStore.h"

#include "base/DebugLog.h"
#include "base/PathRules.h"
#include "download/CCachedCRCChecker.h"
#include "download/ListPath.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <json/json.h>

#include <cstring>
#include <memory>

namespace download {
namespace {

const char* const kDeleteNames[] = {"DATA",         "NAVI",      "vr2_6",         "CORVEXPLUS",
                                    "CORVEXPLUS_M", "swversion", "VRANO_Navi.apk"};

// A JSON number or a string of decimal digits as an unsigned 64-bit value; false otherwise.
// Strings are read up to their first non-digit (the "crc" member's rule).
bool JsonUnsigned(const Json::Value& v, uint64_t* out) {
    if (v.isUInt64()) {
        *out = v.asUInt64();
        return true;
    }
    if (v.isInt64()) { // negative
        *out = static_cast<uint64_t>(v.asInt64());
        return true;
    }
    if (v.isString()) {
        const std::string s = v.asString();
        uint64_t value = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                break;
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        *out = value;
        return true;
    }
    return false;
}

// A size: a non-negative JSON integer, or a string of decimal digits only, that fits 32 bits
// (FAT32 holds no larger file). "-5", "12abc", "" and values that overflow are no size.
bool StrictSize(const Json::Value& v, uint64_t* out) {
    uint64_t value = 0;
    if (v.isUInt64()) {
        value = v.asUInt64();
    } else if (v.isString()) {
        const std::string s = v.asString();
        if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoull(s);
    } else {
        return false;
    }
    if (value > 0xFFFFFFFFULL)
        return false;
    *out = value;
    return true;
}

bool ParseJson(std::string_view text, Json::Value* root) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), root, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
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

FileListStore::Built FileListStore::BuildEntry(const void* element, int kind, FileEntry* entry) {
    const Json::Value& item = *static_cast<const Json::Value*>(element);
    std::memset(entry, 0, sizeof *entry);
    entry->kind = kind;
    uint64_t stamp = 0, size = 0, crc = 0;
    const Json::Value& path = item["path"];
    if (!path.isString() || !JsonUnsigned(item["modified_date"], &stamp))
        return Built::kSkipped;
    if (item["crc"].isString() || item["crc"].isIntegral())
        JsonUnsigned(item["crc"], &crc);
    const std::string text = path.asString();
    // A path that could leave the vehicle folder, or that the record or a file system cannot
    // hold, is refused rather than cut: a cut name would download a different file. So is a size
    // that is no plain number of at most 32 bits.
    if (!base::IsSafeListPath(text) || text.size() != std::strlen(text.c_str()) ||
        !StrictSize(item["size"], &size)) {
        base::LogBoth("[FILELIST] refused entry: path [%s], size [%s]", text.c_str(),
                      item["size"].isString() || item["size"].isNumeric() ? item["size"].asString().c_str()
                                                                          : "?");
        ++m_refusedCount;
        const std::string shown = platform::CutAtCharBoundary(text.c_str(), kPathField - 1);
        std::memcpy(entry->path, shown.c_str(), shown.size() + 1);
        std::memcpy(entry->localPath, shown.c_str(), shown.size() + 1);
        entry->refused = 1;
        return Built::kRefused;
    }
    entry->modifiedTime = FileTimeFromListStamp(stamp);
    std::memcpy(entry->path, text.c_str(), text.size() + 1);
    std::memcpy(entry->localPath, text.c_str(), text.size() + 1);
    entry->size = size;
    entry->crc = static_cast<uint32_t>(crc);
    return Built::kEntry;
}

int FileListStore::ParseFileList(std::string_view answer, int kind) {
    Json::Value root;
    if (!ParseJson(answer, &root) || !root.isObject() || !root["files"].isArray()) {
        base::LogBoth("[FILELIST] the answer is no file list (%zu bytes)", answer.size());
        return -1;
    }
    const Json::Value& files = root["files"];
    if (files.size() > kMaxListEntries) {
        base::LogBoth("[FILELIST] the list names %u files, more than %u", files.size(), kMaxListEntries);
        return -1;
    }
    for (const Json::Value& item : files) {
        if (!item.isObject() || !item.isMember("path") || !item.isMember("modified_date") ||
            !item.isMember("size") || !item.isMember("crc"))
            continue;
        FileEntry entry;
        const Built built = BuildEntry(&item, kind, &entry);
        if (built == Built::kSkipped)
            continue;
        if (built == Built::kEntry && IsPassFile(entry, kind)) {
            m_presentBytes += entry.size;
            ++m_presentCount;
        } else {
            m_downloadBytes += entry.size;
            entry.needsDownload = 1;
        }
        m_totalBytes += entry.size;
        m_fileList.Add(&entry);
    }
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
    if (!m_context.targetRoot.empty()) {
        for (const char* name : kDeleteNames)
            m_setSDcardPathDel.insert(m_context.targetRoot + name);
    }
    base::TimedLog("m_setSDcardPathDel size: %d", static_cast<int>(m_setSDcardPathDel.size()));
    for (const std::string& path : m_setSDcardPathDel)
        base::TimedLog("  %s", path.c_str());
}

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
        if (!CrcCache().CachedCheck(full, &crc, kind))
            crc = 0;
        base::LogBoth("%s CRC 체크 완료..", full.c_str());
        pass = crc == entry.crc;
    }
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

bool ReadListFile(std::string_view path, std::vector<std::string>& lines) {
    std::string text;
    if (!platform::IsDirectory(path) && platform::PathExists(path)) {
        if (platform::ReadFileToString(path, text) != platform::kOk)
            return false;
    } else {
        return false;
    }
    size_t start = 0;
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
