#include "media/MediaRecords.h"

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "platform/Text.h"

#include <cctype>
#include <mutex>

namespace media {

namespace {

constexpr size_t kRootBytes = 511;
constexpr size_t kRecordBytes = 511;

bool WriteOneRecord(const std::string& folder, const std::string& path, const std::string& content) {
    const platform::Error made = platform::CreateFolder(folder);
    if (made != platform::kOk && made != platform::kAlreadyExists)
        return false;
    platform::File file;
    if (file.Open(path, platform::File::kCreate) != platform::kOk)
        return false;
    // A record is what makes a medium look current, so it must be on the device, not in a cache.
    return file.Write(content.data(), content.size()) == platform::kOk && file.Sync() == platform::kOk;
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
    const std::string r = RecordRoot(root);
    if (r.empty())
        return false;
    platform::DeleteFile(r + "swversion\\swversion.info");
    platform::DeleteFile(r + "swversion\\sdversion.info");
    platform::RemoveFolder(r + "swversion");
    platform::FlushFolder(r);
    return true;
}

bool WriteMediaVersionRecords(std::string_view root) {
    std::string version;
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex);
        version = s.firmwareVersion;
    }
    return WriteMediaVersionRecords(root, version);
}

bool WriteMediaVersionRecords(std::string_view root, std::string_view firmwareVersion) {
    const std::string r = RecordRoot(root);
    if (r.empty())
        return false;
    const std::string content =
        platform::ConvertCodePage(platform::CutAtCharBoundary(firmwareVersion, kRecordBytes),
                                  platform::kCodePageAnsi, platform::kCodePageUtf8);
    const std::string folder = r + "swversion";
    if (!WriteOneRecord(folder, folder + "\\swversion.info", content))
        return false;
    if (!WriteOneRecord(folder, folder + "\\sdversion.info", content))
        return false;
    platform::FlushFolder(folder);
    platform::FlushFolder(r);
    return true;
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
