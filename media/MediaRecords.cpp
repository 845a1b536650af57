#include "media/MediaRecords.h"

#include "base/DebugLog.h"
#include "platform/Folder.h"
#include "platform/Text.h"
#include "service/UpdateFacts.h"

#include <cctype>
#include <mutex>

namespace media {

namespace {

constexpr size_t kRootBytes = 511;
constexpr size_t kRecordBytes = 511;

const char* const kRecordFolder = "swversion";
// sdversion.info, which decides whether the medium is current, takes its name last: a run killed
// between the two leaves an old or no sdversion.info beside the new swversion.info, never a new
// one beside an old firmware record.
const char* const kRecordNames[] = {"swversion.info", "sdversion.info"};

// The root of the records, held open: nothing below it is followed.
bool OpenRecordRoot(std::string_view root, platform::Folder& top) {
    const std::string r = RecordRoot(root);
    return !r.empty() && top.Open(r) == platform::kOk;
}

} // namespace

std::string RecordRoot(std::string_view root) {
    if (root.size() < 3)
        return {};
    std::string r(root.substr(0, kRootBytes));
    if (r.back() != '\\')
        r += '\\';
    return r;
}

bool DeleteMediaVersionRecords(std::string_view root) {
    if (RecordRoot(root).empty())
        return false;
    platform::Folder top;
    if (!OpenRecordRoot(root, top))
        return true; // nothing to delete where nothing answers
    platform::Folder records;
    const platform::Error opened = top.OpenChild(kRecordFolder, records);
    if (opened == platform::kNotARegularFile) {
        top.Remove(kRecordFolder); // a link: it goes, what it points at stays untouched
    } else if (opened == platform::kOk) {
        for (const char* name : kRecordNames)
            records.Remove(name);
        top.RemoveFolder(kRecordFolder);
    }
    top.Flush();
    return true;
}

std::string LatestFirmwareRecord() {
    service::UpdateFacts& f = service::Facts();
    std::lock_guard lock(f.mutex); // the latest firmware version
    return f.firmwareVersion;
}

bool WriteMediaVersionRecords(std::string_view root) {
    return WriteMediaVersionRecords(root, LatestFirmwareRecord());
}

// Each record goes on under a temporary name, is flushed and read back, and only then takes its
// name: a full card or a failing write leaves no record, never an empty or cut one. A link in the
// way (the folder or a record) is replaced, never written through. When the second record fails,
// the first goes too: the medium carries both or none.
bool WriteMediaVersionRecords(std::string_view root, std::string_view firmwareVersion) {
    platform::Folder top;
    return OpenRecordRoot(root, top) && WriteMediaVersionRecords(top, firmwareVersion);
}

bool WriteMediaVersionRecords(const platform::Folder& top, std::string_view firmwareVersion) {
    platform::Folder records;
    if (top.MakeChild(kRecordFolder, records) != platform::kOk)
        return false;
    records.RemoveStaleTemporaries(); // a run killed while it wrote them
    const std::string content =
        platform::ConvertCodePage(platform::CutAtCharBoundary(firmwareVersion, kRecordBytes),
                                  platform::kCodePageAnsi, platform::kCodePageUtf8);
    for (const char* name : kRecordNames) {
        if (const platform::Error e = records.WriteWholeFile(name, content); e != platform::kOk) {
            for (const char* written : kRecordNames)
                records.Remove(written);
            records.Flush();
            base::LogBoth("[WriteMediaVersionRecords][ERR] %s : %d", name, static_cast<int>(e));
            return false;
        }
    }
    return records.Flush() == platform::kOk && top.Flush() == platform::kOk;
}

bool IsRecordPath(std::string_view relativePath) {
    std::string path;
    for (const char c : relativePath)
        path += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    return path == "swversion\\swversion.info" || path == "swversion\\sdversion.info";
}

} // namespace media
