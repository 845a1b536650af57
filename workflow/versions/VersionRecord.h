#pragma once
// The local version record D\F_version.json, the removal of the previous version's files when a
// version changed, the comparison record and the up-to-date test of the medium.
#include <string>

namespace workflow {

struct VersionComparison {
    std::string previousSd;       // the medium's card version (sdversion.info)
    std::string previousFirmware; // the medium's firmware version
    std::string previousMap;      // the medium's map version
    std::string previousApp = "old app version.";
    std::string newFirmware;
    std::string newMap;
    std::string newApp;
};
VersionComparison& Comparison();

// Everything the refresh needs, so tests can run it without a server.
struct VersionRefreshInput {
    std::string latestAnswer;                         // the NAVI_SVAPI_VERSION_NEW answer
    std::string downloadFolder;                       // D
    std::string vehicleName;                          // F
    std::string cartypeName, modelName, submodelCode; // for the record
};

// 1 when the latest-version answer could be read, 0 otherwise (nothing changed then). An answer
// without an update identifier, a firmware or a map version (empty, not JSON, an error page) is
// no new version: it leaves the previous versions, the record and the downloaded files alone.
int RefreshLocalVersionRecord(); // asks the service for the current selection
int RefreshLocalVersionRecordWith(const VersionRefreshInput& input);

// The versions of the medium being updated, read from that medium: the comparison's previous
// versions and the report's old versions. Empty texts when there is no medium.
void CompareWithMedium(const std::string& sdVersion, const std::string& firmware, const std::string& map);

// True when the medium compared last already holds the latest firmware and map.
bool IsMediumCurrent();
bool IsMediumCurrentFor(const std::string& sdVersion, const std::string& mediumFirmware,
                        const std::string& mediumMap, const std::string& newFirmware,
                        const std::string& newMap);

// Deletes a folder with everything in it (read-only entries included).
bool DeleteFolderTree(const std::string& folder);

} // namespace workflow
