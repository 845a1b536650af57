#pragma once
// What the update controller needs around it, as two hook records: the screen (popups, the main
// button's faces, controls, leaving the screen) and the layers below (file lists, the download
// batch, the media workers, free space). The screen fills the first; DefaultUpdateServices() fills
// the second with the real layers, and tests put fakes in either.
//
// Threads: the face and control hooks may be called on the batch worker (the downloader's pause
// and the batch's "enable again"); the screen's hooks must bring such calls over to the UI
// thread themselves. prepareUpdate, fetchFileLists, incompleteFiles and the probes before a clearing
// run on a worker when stepsOnWorker is set. Every other hook is called on the UI thread.
#include "media/Medium.h"
#include "workflow/DownloadLocation.h"
#include "workflow/medium/MediumPhase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace workflow {

enum class PopupKind { kOk, kYesNo, kYesNoWarning };

struct UpdateUiHooks {
    // Modal popup; true for OK / Yes.
    std::function<bool(const std::string& text, const std::string& title, PopupKind kind)> popup;
    std::function<void(const std::string& line1, const std::string& line2)> openWait;
    // A wait on the server, which may never answer: its popup also offers to end the program.
    // Empty: openWait.
    std::function<void(const std::string& line1, const std::string& line2)> openServerWait;
    std::function<void()> closeWait;
    std::function<bool()> isWaitOpen;
    // Main button: start face / pause face with the button enabled or not; a text over the
    // picture ("재시도"; empty: the picture's own); enabled.
    std::function<void(bool enabled)> showStartFace;
    std::function<void(bool enabled)> showPauseFace;
    std::function<void(const std::string& text)> setMainButtonText;
    std::function<void(bool enabled)> setMainButtonEnabled;
    // The download-folder and back buttons and the format check box (with its text dimmed when off).
    std::function<void(bool enabled)> setSetupControlsEnabled;
    std::function<void(bool enabled)> setCheckBoxEnabled;
    std::function<void(bool visible)> setHomeVisible;
    std::function<void(bool enabled)> setCloseEnabled; // the title bar's close button
    std::function<void()> paintNow;
    // Every state the controller enters (any thread), for the screen's repaint.
    std::function<void(int state)> stateChanged;
    // Leaving: the finish screen; ending the program because the medium is current.
    std::function<void()> showFinish;
    std::function<void()> endProgramUpToDate;
};

// The numbers of the current file list.
struct ListTotals {
    uint64_t totalBytes = 0; // every listed file
    int fileCount = 0;
    int needCount = 0;         // still to download
    uint64_t presentBytes = 0; // files complete before the run
    int presentCount = 0;
    uint64_t partialBytes = 0; // partial files before the run
};

struct UpdateServices {
    // The service calls and the looks at many files run on a worker (BackgroundStep.h); false: at
    // once on the caller's thread.
    bool stepsOnWorker = false;
    std::function<int()> prepareUpdate; // 1 or 0
    std::function<bool()> isMediumCurrent;
    // The medium the user's choice names now (empty without one).
    std::function<media::Medium()> chosenMedium;
    // What the checks before a format or a clearing look at (the medium phase's, MediumPhase.h):
    // still the chosen medium, write-protected, room, the download folder on it.
    MediumProbes probes;
    // Reads the medium's records: the versions compared with the latest and reported as old.
    std::function<void(const media::Medium&)> compareWithMedium;
    // −1 (the failure was already told), 0 nothing to download, 1 something to download.
    std::function<int()> fetchFileLists;
    std::function<ListTotals()> listTotals;
    // The listed files that are not complete in the vehicle folder (missing, or of another size),
    // as their relative paths.
    std::function<std::vector<std::string>()> incompleteFiles;
    std::function<bool(const std::string& path, uint64_t bytes)> hasFreeSpace;
    // Creates D and D\F, registers the progress callback and starts the batch.
    std::function<bool()> startDownload;
    std::function<void()> pauseDownload;
    std::function<void()> stopDownload;
    std::function<bool()> batchEnded; // no batch worker is running any more
    // The media workers; false when nothing was started. Each hands its outcome to the controller.
    std::function<bool(const media::Medium& medium)> startFormat;
    std::function<bool(const media::Medium& medium, uint64_t neededBytes)> startClear;
    // Creates D and D\F and starts the copy worker, its events and outcome going to the controller.
    std::function<bool(const std::string& source, const media::Medium& target)> startInstall;
    std::function<void()> stopAllWorkers;
    std::function<void(const std::string& path)> deleteFileIfExists;
    std::function<uint64_t()> tickMs;
    std::function<DownloadLocation()> location; // D and D\F, asked again at each step
    std::function<std::string()> timeStamp;     // "%04d-%02d-%02d %02d:%02d:%02d", local time
    // The program is ending: after every modal box and every wait the controller checks it and
    // touches nothing more (the window may have been closed meanwhile).
    std::function<bool()> quitting;
};

// The real layers: workflow/versions, download, media, platform.
UpdateServices DefaultUpdateServices();

} // namespace workflow
