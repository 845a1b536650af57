/*
 * Keeps the downloaded files of a vehicle in step with the latest versions the service names, and
 * tells whether a medium already holds them. A refresh checks the answer, publishes it in the
 * shared facts, compares it with the version.json left by the previous run, deletes the files of
 * whichever part changed and writes the new record. The refresh fills the new half of the
 * comparison and CompareWithMedium the previous half; IsMediumCurrent needs both. File removal and
 * the comparison use separate steps, so a medium can be compared again without another refresh.
 */
#include "workflow/versions/VersionRecord.h"

#include "base/DebugLog.h"
#include "base/PathRules.h"
#include "download/FileListStore.h"
#include "download/ListPath.h"
#include "platform/Files.h"
#include "service/LatestVersionAnswer.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"
#include "workflow/DownloadLocation.h"
#include "workflow/VehicleSelection.h"

#include <json/json.h>

#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

namespace workflow {
namespace {

// Text that stands for a map version that could not be told; IsMediumCurrentFor tests for exactly
// this string, so another spelling would be compared like a real version.
const char kUnknownMap[] = "알 수 없음.";

std::mutex g_comparisonMutex; // Comparison(): the version step writes it on its worker

// Turns a parser exception into the same false result and error text as a syntax error, so callers
// have one failure path.
bool ParseJson(const std::string& text, Json::Value* root, std::string* errors) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), root, errors);
    } catch (const std::exception& e) {
        *errors = e.what();
        return false;
    }
}

// Removes the listed files of the previous version and their top folders, only below D\F.
void RemoveListedFiles(const std::string& vehicleFolder, const std::vector<std::string>& entries) {
    base::TimedLog("\n    vt size : %d\n\n", static_cast<int>(entries.size()));
    // A path of three characters or fewer can be no more than a drive root such as "D:\", and
    // nothing is deleted there.
    if (vehicleFolder.size() <= 3)
        return;
    // A set, because many listed files share a top folder, which needs deleting only once.
    std::set<std::string> tops;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i];
        if (path.empty())
            continue;
        base::TimedLog("\t%d -> [%s]\n", static_cast<int>(i), path.c_str());
        // A list file could have been edited: a path that leaves the vehicle folder is skipped.
        if (!base::IsSafeListPath(path))
            continue;
        const std::string full = download::JoinVehiclePath(vehicleFolder, path);
        if (platform::PathExists(full) && !platform::IsDirectory(full))
            platform::DeleteFile(full);
        std::string rel = base::ToBackslashes(path);
        if (!rel.empty() && rel.front() == '\\')
            rel.erase(0, 1);
        // "\Map\a\b.dat" gives the top "Map". A file directly in the vehicle folder has no
        // separator left and adds no top; it was deleted by itself above.
        const size_t cut = rel.find('\\');
        if (cut != std::string::npos)
            tops.insert(rel.substr(0, cut));
    }
    // Whole trees go here, including files the list did not name, so this waits until the list has
    // been walked.
    for (const std::string& top : tops)
        DeleteFolderTree(download::JoinVehiclePath(vehicleFolder, top));
}

// An unreadable list throws, which makes the refresh fall back to emptying the vehicle folder; a
// readable but empty list simply removes nothing.
void RemovePreviousVersion(const std::string& listFile, const char* errorText,
                           const std::string& vehicleFolder) {
    std::vector<std::string> entries;
    if (!download::ReadListFile(listFile, entries))
        throw std::runtime_error(errorText + listFile);
    if (!entries.empty())
        RemoveListedFiles(vehicleFolder, entries);
}

// Works in mutual recursion with DeleteFolderTree: subfolders go there, which empties them through
// this function before removing them. The given folder itself stays, and one that cannot be listed
// is left as it is.
void EmptyFolder(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    if (platform::ListFolder(folder, entries) != platform::kOk)
        return;
    for (const platform::DirEntry& e : entries) {
        if (e.name == "." || e.name == "..")
            continue;
        const std::string full = folder + "\\" + e.name;
        if (e.isDirectory) {
            DeleteFolderTree(full);
        } else {
            // Windows refuses to delete a read-only file, so the attribute is cleared first.
            platform::SetReadOnly(full, false);
            platform::DeleteFile(full);
        }
    }
}

// The next refresh reads back only "map" and "firmware"; renaming either key would make each
// existing record look changed.
void WriteRecord(const VersionRefreshInput& in, const service::LatestVersionInfo& latest,
                 const std::string& path) {
    Json::Value root(Json::objectValue);
    root["app"] = latest.app;
    root["cartypename"] = in.cartypeName;
    root["encoding"] = "UTF-8";
    root["firmware"] = latest.firmware;
    root["map"] = latest.map;
    root["modelname"] = in.modelName;
    root["submodel"] = in.submodelCode;
    Json::StyledWriter writer;
    platform::WriteFileAtomic(path, writer.write(root));
}

// Steps 2 to 6: read the record, remove what a changed version left behind. Throws the error texts.
void ReconcileWithRecord(const VersionRefreshInput& in, const service::LatestVersionInfo& latest,
                         const std::string& vehicleFolder) {
    const std::string recordPath =
        download::VehicleRecordPath(in.downloadFolder, in.vehicleName, "version.json");
    std::string text;
    if (platform::IsDirectory(recordPath) ||
        platform::ReadFileToString(recordPath, text, 1024) != platform::kOk)
        throw std::runtime_error("Failed to read file : " + recordPath);
    Json::Value record;
    std::string errors;
    if (!ParseJson(text, &record, &errors) || !record.isObject())
        throw std::runtime_error("Failed to parse configuration : " + errors);
    // A missing or non-text version counts as empty. The refresh lets only non-empty latest
    // versions through, so such a field differs and its files are removed.
    const std::string map = record["map"].isString() ? record["map"].asString() : "";
    const std::string firmware = record["firmware"].isString() ? record["firmware"].asString() : "";
    if (!latest.map.empty())
        base::LogBoth("selectedMap=%s", latest.map.c_str());
    if (!map.empty())
        base::LogBoth("localVersMap=%s", map.c_str());
    if (!latest.firmware.empty())
        base::LogBoth("selectedFirmware=%s", latest.firmware.c_str());
    if (!firmware.empty())
        base::LogBoth("localVersFirmware=%s", firmware.c_str());
    // Map and firmware are judged apart: with a recorded map 1 and firmware 7 against a latest 2
    // and 7, only the files in FileListMap.dat go.
    if (latest.map != map)
        RemovePreviousVersion(
            download::VehicleRecordPath(in.downloadFolder, in.vehicleName, "FileListMap.dat"),
            "Failed to read FileListMap.dat : ", vehicleFolder);
    if (latest.firmware != firmware)
        RemovePreviousVersion(
            download::VehicleRecordPath(in.downloadFolder, in.vehicleName, "FileListFirmware.dat"),
            "Failed to read FileListFirmware.dat : ", vehicleFolder);
}

} // namespace

// Takes no lock itself; the functions here hold g_comparisonMutex for as long as they use the
// reference.
VersionComparison& Comparison() {
    static VersionComparison comparison;
    return comparison;
}

// False when the folder does not exist or could not be removed, for instance because an entry in
// it could not be deleted.
bool DeleteFolderTree(const std::string& folder) {
    if (!platform::IsDirectory(folder))
        return false;
    EmptyFolder(folder);
    return platform::RemoveFolder(folder) == platform::kOk;
}

int RefreshLocalVersionRecordWith(const VersionRefreshInput& in) {
    platform::CreateFolderTree(in.downloadFolder);
    service::UpdateFacts& facts = service::Facts();
    service::LatestVersionInfo latest;
    {
        std::lock_guard lock(facts.mutex); // the latest versions
        latest = facts.latest;
    }
    service::LatestVersionInfo answered;
    // All three texts are required before anything is changed, since an empty version would differ
    // from the record and cause the downloaded files to be deleted.
    if (!service::ParseLatestVersion(in.latestAnswer, answered) || answered.updateId.empty() ||
        answered.firmware.empty() || answered.map.empty()) {
        base::LogBoth("[PrepareUpdate] unusable latest-version answer (%d bytes): nothing changed",
                      static_cast<int>(in.latestAnswer.size()));
        return 0;
    }
    latest.updateId = answered.updateId;
    latest.firmware = answered.firmware;
    latest.map = answered.map;
    // The app version is optional: without one in the answer the value already known stays and
    // goes into the record.
    if (!answered.app.empty())
        latest.app = answered.app;
    {
        std::lock_guard lock(facts.mutex); // the latest versions
        facts.latest = latest;
        facts.firmwareVersion = latest.firmware;
    }
    base::TimedLog("    m_resp_update_id: %s \n\n", latest.updateId.c_str());
    const std::string vehicleFolder = download::JoinVehiclePath(in.downloadFolder, in.vehicleName);
    try {
        ReconcileWithRecord(in, latest, vehicleFolder);
    } catch (const std::exception& e) {
        // An unknown previous download: start from scratch.
        base::LogBoth("EXCEPTION : %s", e.what());
        // The lists describe files that are about to be deleted, so they go as well.
        platform::DeleteFile(
            download::VehicleRecordPath(in.downloadFolder, in.vehicleName, "FileListMap.dat"));
        platform::DeleteFile(
            download::VehicleRecordPath(in.downloadFolder, in.vehicleName, "FileListFirmware.dat"));
        // Without a vehicle name the path would not lead to a folder of one vehicle, and other
        // downloads could be emptied.
        if (in.vehicleName.empty() == false)
            EmptyFolder(vehicleFolder);
    }
    // Written after the clean-up: if the program stops before this point, the next refresh still
    // sees the old versions and repeats the removal.
    WriteRecord(in, latest, download::VehicleRecordPath(in.downloadFolder, in.vehicleName, "version.json"));

    std::lock_guard lock(g_comparisonMutex);
    VersionComparison& c = Comparison();
    c.newFirmware = latest.firmware;
    c.newMap = latest.map;
    c.newApp = latest.app;
    return 1;
}

// The two mutexes are taken one after the other, never nested, so no lock order arises between
// them.
void CompareWithMedium(const std::string& sdVersion, const std::string& firmware, const std::string& map) {
    {
        std::lock_guard lock(g_comparisonMutex);
        VersionComparison& c = Comparison();
        c.previousSd = sdVersion;
        c.previousFirmware = firmware;
        c.previousMap = map;
    }
    service::UpdateFacts& facts = service::Facts();
    std::lock_guard lock(facts.mutex); // the report's old versions
    facts.oldFirmwareVersion = firmware;
    facts.oldMapVersion = map;
}

int RefreshLocalVersionRecord() {
    const VehicleSelection sel = CurrentSelection();
    const DownloadLocation location = DownloadLocationFor(sel);
    VersionRefreshInput in;
    const std::string token = service::AccessToken(); // renewed by other calls
    in.downloadFolder = location.folder;
    in.vehicleName = location.vehicleName;
    // The names shift by one level: the record's car type is the selection's model, and the
    // record's model is its submodel.
    in.cartypeName = sel.modelName;
    in.modelName = sel.submodelName;
    in.submodelCode = sel.submodelCode;
    in.latestAnswer = service::NAVI_SVAPI_VERSION_NEW(sel.modelCode, sel.submodelCode, token);
    return RefreshLocalVersionRecordWith(in);
}

bool IsMediumCurrentFor(const std::string& sdVersion, const std::string& mediumFirmware,
                        const std::string& mediumMap, const std::string& newFirmware,
                        const std::string& newMap) {
    if (mediumMap == kUnknownMap)
        return false;
    // A card version, when present, decides in place of the firmware: card 5 with firmware 4 is
    // current against a new firmware 5 if the maps agree.
    if (!sdVersion.empty())
        return sdVersion == newFirmware && mediumMap == newMap;
    // The emptiness tests keep two unknown versions from passing as equal, so before a refresh and
    // a medium comparison the answer is false.
    return !mediumFirmware.empty() && !mediumMap.empty() && mediumFirmware == newFirmware &&
           mediumMap == newMap;
}

bool IsMediumCurrent() {
    std::lock_guard lock(g_comparisonMutex);
    const VersionComparison& c = Comparison();
    return IsMediumCurrentFor(c.previousSd, c.previousFirmware, c.previousMap, c.newFirmware, c.newMap);
}

} // namespace workflow
