#pragma once
// The one process-wide state record of the updater, reached through App(). It holds the plain
// values that several subsystems share: the medium's records, versions, time stamps and the
// shell's flags. The settings are app/Settings.h's, the session's token service/SessionToken's,
// the program's version number app::ProgramVersion(). Records whose types belong to a subsystem
// above this layer (the file-list store, the model catalogue and selection, the detected and the
// chosen drives) live in that subsystem, each behind one accessor of its own, so that
// dependencies keep pointing down.
//
// Values that worker threads write or read are atomics, or strings written only while no worker
// of the kind runs (the controller never runs two phases at once).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace app {

struct LatestVersionInfo {
    std::string updateId; // "id"
    std::string firmware; // at most 50 bytes each
    std::string map;
    std::string app;
    std::string downloadUrl; // updater installer address of the downloader-version answer
};

struct AppState {
    // Codes of the current vehicle selection (workflow/VehicleSelection keeps the whole record);
    // mirrored here for the result report of the service layer.
    std::string selectedModelCode;
    std::string selectedSubmodelCode;

    // Versions: the latest of the server, and the medium's before the update (taken at the
    // version check, reported as "old_firmware" / "old_map").
    LatestVersionInfo latest;
    std::string firmwareVersion; // latest firmware (mirrors latest.firmware for the screens)
    std::string oldFirmwareVersion;
    std::string oldMapVersion;

    // Update time stamps, "%04d-%02d-%02d %02d:%02d:%02d".
    std::string updateStartTime;
    std::string updateEndTime;

    // The medium's records.
    std::string mediaModelCode;
    std::string mediaSubmodelCode;
    std::string mediaFirmwareVersion; // 50 bytes
    std::string mediaSdVersion;       // 50 bytes
    std::string mediaMapVersion;
    std::string mediaMapJson;
    std::string mediaFirmwareRaw;

    // The workers' results are their own typed outcomes (media/MediaOutcomes.h); how a run ended is
    // app/UpdateOutcome.h.

    // Shell flags.
    // The self-update check of the start runs after the window shows; until it has ended the
    // start screen leaves the server alone.
    std::atomic<int> startCheckPending{0};
    // The update screen found its medium holding the latest versions already (its exits report so).
    std::atomic<int> upToDate{0};

    // Guards the strings above when a worker must touch them while the UI thread may read; every
    // lock site says which of them it is after.
    std::mutex mutex;
};

// The accessor every subsystem uses.
AppState& App();

} // namespace app
