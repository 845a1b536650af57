#pragma once
// The facts of the current run that the result report tells the server: the vehicle's codes,
// the latest versions, the medium's versions before the update and the run's time stamps. The
// controller's steps and the catalogue loader write them on their workers while the
// user-interface thread reads them for the screens, so every access holds `mutex`.
#include <mutex>
#include <string>

namespace service {

// The latest-version answer (NAVI_SVAPI_VERSION_NEW) and the updater's download address.
struct LatestVersionInfo {
    std::string updateId; // "id"
    std::string firmware; // at most 50 bytes each
    std::string map;
    std::string app;
    std::string downloadUrl; // updater installer address of the downloader-version answer
};

struct UpdateFacts {
    // Codes of the current vehicle selection (workflow/VehicleSelection keeps the whole record).
    std::string selectedModelCode;
    std::string selectedSubmodelCode;

    // Versions: the latest of the server, and the medium's before the update (taken at the
    // version check, reported as "old_firmware" / "old_map").
    LatestVersionInfo latest;
    std::string firmwareVersion; // latest firmware (mirrors latest.firmware for the records)
    std::string oldFirmwareVersion;
    std::string oldMapVersion;

    // Update time stamps, "%04d-%02d-%02d %02d:%02d:%02d".
    std::string updateStartTime;
    std::string updateEndTime;

    // Guards every field above; each lock site says which of them it is after.
    std::mutex mutex;
};

// The accessor every subsystem uses.
UpdateFacts& Facts();

} // namespace service
