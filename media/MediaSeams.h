#pragma once
// The points where the media layer meets the layers above it for what is not one worker run's
// own: the download engine's state, the user's answers and choices, the debug echo. The composition
// roots plug their functions in at start-up; until they do, each seam has a harmless default
// (nobody is asked, a download counts as idle). A worker run's reports and outcome go to the ports it
// is started with (MediaOutcomes.h, InstallPlan.h).
//
// Every seam is a plain function pointer held in an atomic, so a worker thread may call it while
// the user-interface thread replaces it.
#include "media/MediaOutcomes.h"

#include <cstdint>
#include <string>

namespace media {

// The download engine's run state (0 idle, 1 running, 2 stop requested, 3 stopped, 4 pause
// requested). Formatting and clearing start only while it is 0, 3 or 4.
using DownloadStateQuery = int (*)();
void SetDownloadStateQuery(DownloadStateQuery query);
int CurrentDownloadState();

// Ends the download worker if one is registered (called by StopAllWorkers).
using DownloadWorkerStopper = void (*)();
void SetDownloadWorkerStopper(DownloadWorkerStopper stopper);
void StopDownloadWorker();

// Modal message on the user-interface thread. buttons: 0 OK, 1 Yes/No. Returns 1 for OK/Yes,
// 0 for No. Without a box set (no window) the message is logged and the answer is "No" (OK for
// a plain message): the engine never opens a window of its own.
using MediaMessageBox = int (*)(const std::string& caption, const std::string& text, int buttons);
void SetMediaMessageBox(MediaMessageBox box);
int ShowMediaMessage(const std::string& caption, const std::string& text, int buttons);

// A message from a worker thread: shown without waiting for the answer. Without a notice set it
// is logged.
using MediaNotice = void (*)(const std::string& caption, const std::string& text);
void SetMediaNotice(MediaNotice notice);
void ShowMediaNotice(const std::string& caption, const std::string& text);

// The drive selection dialog (CSelectDevice): true with the chosen drive text ("E:"), false
// when the user gave up. Without a dialog the selection gives up at once.
using SelectDeviceDialog = bool (*)(std::string& driveText);
void SetSelectDeviceDialog(SelectDeviceDialog dialog);
bool RunSelectDeviceDialog(std::string& driveText);

// Automatic vehicle selection from a medium's model and submodel codes: true when a catalogue
// model and submodel matched and the selection was filled in.
using VehicleMatcher = bool (*)(const std::string& modelCode, const std::string& submodelCode);
void SetVehicleMatcher(VehicleMatcher matcher);
bool MatchVehicleFromMedium(const std::string& modelCode, const std::string& submodelCode);

// "System debug strings" ("___LOG_FORMAT_START_\n"): standard error unless switched off (the
// command-line tool keeps its output clean).
void SetDebugOutput(bool on);
void DebugOutput(const char* text);

} // namespace media
