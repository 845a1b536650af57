/*
 * Finds which vehicle folder matches a medium's firmware record and loads the file lists kept for
 * it. The version records are gathered and sorted, one vehicle is chosen, and its two kept answers
 * are unwrapped, parsed and appended to a single list. Both answers must load: a failure in either
 * leaves the vehicle named but the list empty.
 */
#include "media/VehicleLists.h"

#include "download/ListAnswer.h"
#include "download/ListPath.h"
#include "media/MediaRecordReader.h"
#include "platform/Files.h"
#include "service/JsonAnswer.h"

#include <algorithm>

namespace media {

namespace {

constexpr std::string_view kRecordSuffix = "_version.json";

bool SameVehicle(std::string_view a, std::string_view b) {
    const FirmwareFields x = SplitFirmwareRecord(a);
    const FirmwareFields y = SplitFirmwareRecord(b);
    // Without the test for an empty model code, two records that yield no codes would compare
    // equal and pass as one vehicle.
    return !x.modelCode.empty() && x.modelCode == y.modelCode && x.submodelCode == y.submodelCode;
}

// The firmware each vehicle folder's record names, by folder name.
std::vector<std::pair<std::string, std::string>> VehicleRecords(std::string_view downloadFolder) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<platform::DirEntry> entries;
    platform::ListFolder(downloadFolder, entries);
    for (const platform::DirEntry& e : entries) {
        // The size test drops a file named just "_version.json", which has no vehicle part, and
        // keeps the subtraction after it from wrapping. "F_version.json" yields "F".
        if (e.isDirectory || e.name.size() <= kRecordSuffix.size() ||
            e.name.compare(e.name.size() - kRecordSuffix.size(), kRecordSuffix.size(), kRecordSuffix) != 0)
            continue;
        const std::string vehicle = e.name.substr(0, e.name.size() - kRecordSuffix.size());
        std::string text;
        Json::Value record;
        if (platform::ReadFileToString(download::VehicleRecordPath(downloadFolder, vehicle, "version.json"),
                                       text, 64 * 1024) != platform::kOk ||
            !service::ParseJson(text, record) || !record.isObject() || !record["firmware"].isString())
            continue;
        out.emplace_back(vehicle, record["firmware"].asString());
    }
    // The folder listing comes in file system order; sorting by name makes the choice among
    // several matches repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Where the answer of a kept list starts: after the first head line whose length matches the rest.
bool AnswerOfDump(std::string_view text, std::string_view* answer) {
    constexpr std::string_view kHead = ">>  filename:  ";
    constexpr std::string_view kLength = ",  len:  ";
    if (text.substr(0, kHead.size()) != kHead)
        return false;
    // A file name may itself contain the length marker, so a match counts only if its number
    // equals the bytes left after " \n". With ",  len:  5 \nhello" five bytes remain and the
    // answer is "hello"; otherwise the search resumes one character further on.
    for (size_t at = text.find(kLength); at != std::string_view::npos; at = text.find(kLength, at + 1)) {
        size_t i = at + kLength.size();
        uint64_t length = 0;
        const size_t digits = i;
        // Twelve digits at most keep the sum far from overflowing; a longer number leaves a digit
        // where " \n" must stand and is passed over.
        while (i < text.size() && i - digits < 12 && text[i] >= '0' && text[i] <= '9')
            length = length * 10 + static_cast<uint64_t>(text[i++] - '0');
        if (i == digits || text.substr(i, 2) != " \n")
            continue;
        if (text.size() - (i + 2) == length) {
            *answer = text.substr(i + 2);
            return true;
        }
    }
    return false;
}

} // namespace

bool ParseListAnswer(std::string_view answer, std::vector<ReadBackEntry>& out, download::ListedNames& names) {
    const std::optional<std::vector<download::ListedFile>> files = download::ReadListAnswer(answer);
    if (!files)
        return false;
    for (const download::ListedFile& file : *files) {
        // A faulty entry is not entered in names, so it cannot clash with a usable one, and each
        // faulty entry is kept as refused even when repeated.
        const download::ListedNames::Seen seen =
            file.fault ? download::ListedNames::Seen::kNew : names.Add(file);
        if (seen == download::ListedNames::Seen::kRepeat)
            continue;
        ReadBackEntry entry;
        entry.path = file.path;
        entry.size = file.size;
        entry.crc = file.crc;
        entry.refused = file.fault || seen == download::ListedNames::Seen::kClash;
        out.push_back(std::move(entry));
    }
    return true;
}

bool ReadListAnswerFile(std::string_view path, std::vector<ReadBackEntry>& out,
                        download::ListedNames& names) {
    std::string text;
    std::string_view answer;
    // The order matters: out and names are touched only once the file was read and its stated
    // length matched.
    return platform::ReadFileToString(path, text) == platform::kOk && AnswerOfDump(text, &answer) &&
           ParseListAnswer(answer, out, names);
}
VehicleLists FindVehicleLists(std::string_view downloadFolder, std::string_view firmwareRecord) {
    VehicleLists lists;
    bool exact = false;
    for (const auto& [vehicle, firmware] : VehicleRecords(downloadFolder)) {
        if (exact || !SameVehicle(firmware, firmwareRecord))
            continue;
        // The first match is taken provisionally and only an identical firmware replaces it, after
        // which exact makes the loop skip the rest. If A and B are the same vehicle and only B has
        // the identical firmware, A is taken first and then B.
        if (lists.vehicleName.empty() || firmware == firmwareRecord) {
            lists.vehicleName = vehicle;
            lists.firmware = firmware;
            exact = firmware == firmwareRecord;
        }
    }
    if (lists.vehicleName.empty())
        return lists;
    // Shared by both lists, so a file in the second list is checked for repeats and clashes
    // against the first one too.
    download::ListedNames names;
    for (const char* name : {"FileListMap_HttpResponse.json", "FileListFirmware_HttpResponse.json"}) {
        const std::string file = download::VehicleRecordPath(downloadFolder, lists.vehicleName, name);
        if (!ReadListAnswerFile(file, lists.files, names)) {
            lists.found = platform::PathExists(file) ? ListsFound::kUnreadable : ListsFound::kNoLists;
            lists.listFile = file;
            // The first list may already have been added when the second fails; clearing keeps a
            // partial list from being taken for the whole.
            lists.files.clear();
            return lists;
        }
    }
    lists.found = ListsFound::kFound;
    return lists;
}

} // namespace media
