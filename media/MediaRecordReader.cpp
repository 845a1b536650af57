#include "media/MediaRecordReader.h"

#include "base/DebugLog.h"
#include "media/ChosenDrives.h"
#include "media/MediaSeams.h"
#include "media/MediumRecordsRead.h"
#include "platform/Files.h"
#include "platform/Folder.h"
#include "platform/Text.h"
#include "platform/Volumes.h"

#include <json/json.h>

#include <memory>
#include <mutex>
#include <vector>

namespace media {

namespace {

constexpr size_t kLineBytes = 199;        // the records' first line
constexpr size_t kVersionFieldBytes = 49; // sdVersion, firmwareVersion, mapVersion
constexpr size_t kRawFieldBytes = 1023;   // firmwareRaw
constexpr size_t kCodeFieldBytes = 31;    // modelCode, submodelCode
constexpr size_t kMapFileBytes = 1023;
constexpr size_t kMapTextBytes = 1500;
constexpr size_t kMapJsonFieldBytes = 259;
const char* const kUnknownVersion = "알 수 없음.";

// At most `limit` bytes of a record file. Only a regular file is read, and never through a link
// (as the file or its folder): a medium's link could point anywhere, and a FIFO or device would
// hang the read.
bool ReadRecordBytes(std::string_view path, size_t limit, std::string& bytes) {
    bytes.assign(limit, '\0');
    platform::File file;
    size_t got = 0;
    const bool read = platform::OpenRegularFile(path, file) == platform::kOk &&
                      file.Read(bytes.data(), bytes.size(), &got) == platform::kOk;
    bytes.resize(read ? got : 0);
    return read;
}

// The first line of a record: at most 199 bytes, cut at the first CR, LF or NUL.
bool ReadFirstLine(std::string_view path, std::string& line) {
    if (!ReadRecordBytes(path, kLineBytes, line))
        return false;
    const size_t end = line.find_first_of(std::string_view("\r\n\0", 3));
    if (end != std::string::npos)
        line.resize(end);
    return true;
}

// Takes "map_data_version" from the text; false when it is not a JSON object.
bool ParseMapVersion(const std::string& text, std::string& version) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
            return false;
        const Json::Value& member = root["map_data_version"];
        version =
            (member.isString() || member.isNumeric() || member.isBool()) ? member.asString() : std::string();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The map version file as text of the narrow code page (a byte-order mark dropped); false when it
// cannot be read.
bool ReadMapFile(std::string_view path, std::string& text) {
    std::string bytes;
    if (!ReadRecordBytes(path, kMapFileBytes, bytes))
        return false;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    text = platform::CutAtCharBoundary(
        platform::ConvertCodePage(bytes, platform::kCodePageUtf8, platform::kCodePageAnsi), kMapTextBytes);
    return true;
}

void SetMapVersion(std::string_view version) {
    media::MediumRecordsRead& s = media::RecordsRead();
    std::lock_guard lock(s.mutex); // the medium's records
    s.mapVersion = platform::CutAtCharBoundary(version, kVersionFieldBytes);
}

} // namespace

FirmwareFields SplitFirmwareRecord(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 6) {
        const size_t dot = line.find('.', start);
        fields.emplace_back(
            line.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    fields.resize(6);
    // Vehicles of the JQNT line with the STD_H unit share the catalogue rows of JQ / STD_M.
    if (fields[0] == "JQNT" && fields[5] == "STD_H") {
        fields[0] = "JQ";
        fields[5] = "STD_M";
    }
    return {fields[0], fields[5]};
}

bool ReadFirmwareRecord(std::string_view swversionPath, std::string_view sdversionPath,
                        bool* selectedFromMedium) {
    if (selectedFromMedium)
        *selectedFromMedium = false;
    media::MediumRecordsRead& s = media::RecordsRead();
    std::string sdLine;
    const bool sdRead = ReadFirstLine(sdversionPath, sdLine);
    {
        std::lock_guard lock(s.mutex); // the medium's records
        s.sdVersion = sdRead ? platform::CutAtCharBoundary(sdLine, kVersionFieldBytes) : std::string();
    }
    std::string line;
    if (!ReadFirstLine(swversionPath, line))
        return false;
    const FirmwareFields fields = SplitFirmwareRecord(line);
    std::string model, submodel;
    {
        std::lock_guard lock(s.mutex); // the medium's records
        s.firmwareRaw = platform::CutAtCharBoundary(line, kRawFieldBytes);
        s.modelCode = platform::CutAtCharBoundary(fields.modelCode, kCodeFieldBytes);
        s.submodelCode = platform::CutAtCharBoundary(fields.submodelCode, kCodeFieldBytes);
        s.firmwareVersion = platform::CutAtCharBoundary(line, kVersionFieldBytes);
        model = s.modelCode;
        submodel = s.submodelCode;
    }
    const bool matched = MatchVehicleFromMedium(model, submodel);
    if (selectedFromMedium)
        *selectedFromMedium = matched;
    return true;
}

bool ReadMapVersionFile(std::string_view path) {
    std::string text, version;
    const bool read = ReadMapFile(path, text);
    if (read) {
        media::MediumRecordsRead& s = media::RecordsRead();
        std::lock_guard lock(s.mutex); // the medium's records
        s.mapJson = platform::CutAtCharBoundary(text, kMapJsonFieldBytes);
    }
    const bool parsed = read && ParseMapVersion(text, version);
    SetMapVersion(parsed ? version : std::string(kUnknownVersion));
    return parsed;
}

MediumRecords ReadMediumRecords(std::string_view root) {
    MediumRecords r;
    std::string base(root);
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    std::string line;
    if (ReadFirstLine(base + "\\swversion\\sdversion.info", line))
        r.sdVersion = platform::CutAtCharBoundary(line, kVersionFieldBytes);
    if (ReadFirstLine(base + "\\swversion\\swversion.info", line))
        r.firmwareVersion = platform::CutAtCharBoundary(line, kVersionFieldBytes);
    std::string text, version;
    const bool parsed =
        ReadMapFile(base + "\\NAVI\\ZQ\\DATA\\KOR\\map_version.set", text) && ParseMapVersion(text, version);
    r.mapVersion =
        platform::CutAtCharBoundary(parsed ? version : std::string(kUnknownVersion), kVersionFieldBytes);
    return r;
}

bool MediaRecordReader::ReadMediaVersions() {
    std::string drive;
    {
        ChosenDrives& d = Drives();
        std::lock_guard lock(d.mutex); // the selected drive
        drive = d.selectedDrive;
    }
    if (drive.empty() || platform::GetDriveType(drive) != platform::DriveType::Removable)
        return m_firmwareRead;
    if (drive.back() == '\\')
        drive.pop_back(); // "E:\" + "\swversion" would double the separator
    if (!m_firmwareRead) {
        const std::string sw = drive + "\\swversion\\swversion.info";
        const std::string sd = drive + "\\swversion\\sdversion.info";
        base::LogBoth("이동식 저장매체 Firmware 버전 경로: %s \n", sw.c_str());
        m_firmwareRead = ReadFirmwareRecord(sw, sd, &m_selectedFromMedium);
    }
    if (!m_mapRead) {
        const std::string map = drive + "\\NAVI\\ZQ\\DATA\\KOR\\map_version.set";
        base::LogBoth("이동식 저장매체 Map 버전 경로: %s \n", map.c_str());
        if (platform::PathExists(map))
            m_mapRead = ReadMapVersionFile(map);
    }
    return m_firmwareRead;
}

} // namespace media
