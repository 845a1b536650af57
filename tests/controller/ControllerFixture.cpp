/*
 * Drives a real UpdateController with its window and its workers replaced by lambdas. What the
 * controller asks for is written into rec, and the answers it gets back are mostly read from rec
 * as well, so a test sets answers, acts and then checks the record. No download, format or copy
 * runs here: tests feed progress in through Event and ReportFile. Drive choices and result flags
 * live in the shared app::App() state, which is why they are reset around each test.
 */
#include "ControllerFixture.h"

#include "app/AppState.h"
#include "download/DownloadTypes.h"

namespace controllertest {

void ControllerTest::SetUp() {
    app::AppState& s = app::App();
    s.selectedDrive.clear();
    s.installDrive.clear();
    s.formatResult.store(0);
    s.clearResult.store(0);
    s.copyFinished.store(0);
    s.settings.downloadPath = "D:\\Download";
    MakeController();
}

// The controller goes first, while the state and the record it works with are still in place.
void ControllerTest::TearDown() {
    controller.reset();
    app::AppState& s = app::App();
    s.selectedDrive.clear();
    s.installDrive.clear();
}

// The lambdas hold a plain pointer to rec, so rec must outlive the controller. Calling this again
// replaces the controller but keeps what rec has gathered.
void ControllerTest::MakeController() {
    Recorder* r = &rec;
    workflow::UpdateUiHooks ui;
    ui.popup = [r](const std::string& text, const std::string& title, workflow::PopupKind) {
        r->popups.push_back(title + "|" + text);
        // With no answers queued every popup is accepted. A queue of {false} refuses the first
        // popup and accepts those after it.
        if (r->popupAnswers.empty())
            return true;
        const bool answer = r->popupAnswers.front();
        r->popupAnswers.erase(r->popupAnswers.begin());
        return answer;
    };
    ui.openWait = [r](const std::string& a, const std::string&) {
        ++r->waitOpened;
        r->waitLines.push_back(a);
    };
    ui.closeWait = [r] { ++r->waitClosed; };
    // Derived from the two counters: 2 opened and 1 closed still reads as open.
    ui.isWaitOpen = [r] { return r->waitOpened > r->waitClosed; };
    ui.showStartFace = [r](bool on) {
        r->faces.push_back(on ? "start:1" : "start:0");
        r->mainEnabled = on;
    };
    ui.showPauseFace = [r](bool on) {
        r->faces.push_back(on ? "pause:1" : "pause:0");
        r->mainEnabled = on;
    };
    ui.setMainButtonText = [r](const std::string& text) { r->mainText = text; };
    ui.setMainButtonEnabled = [r](bool on) { r->mainEnabled = on; };
    ui.setSetupControlsEnabled = [r](bool on) { r->setupEnabled = on; };
    ui.setHomeVisible = [r](bool on) { r->homeVisible = on; };
    ui.setCloseEnabled = [r](bool on) { r->closeEnabled = on; };
    ui.stateChanged = [r](int state) { r->states.push_back(state); };
    ui.showFinish = [r] { ++r->finishShown; };
    ui.endProgramUpToDate = [r] { ++r->upToDateEnds; };

    workflow::UpdateServices sv;
    sv.prepareUpdate = [] { return 1; };
    sv.isMediumCurrent = [r] { return r->mediumCurrent; };
    sv.fetchFileLists = [r] {
        // The last result is never used up: {0, 1} answers 0, then 1 for every later call, and an
        // empty list answers 1.
        const int result = r->fetchResults.empty() ? 1 : r->fetchResults.front();
        if (r->fetchResults.size() > 1)
            r->fetchResults.erase(r->fetchResults.begin());
        ++r->fetchCalls;
        return result;
    };
    sv.listTotals = [r] { return r->totals; };
    sv.hasFreeSpace = [r](const std::string&, uint64_t bytes) {
        r->freeSpaceAsked.push_back(bytes);
        return r->diskHasRoom;
    };
    sv.mediumHasRoom = [r](const std::string&, uint64_t) { return r->mediumHasRoom; };
    sv.startDownload = [r] {
        ++r->downloadStarts;
        return r->downloadStartsOk;
    };
    sv.pauseDownload = [r] { ++r->pauses; };
    sv.stopDownload = [r] { ++r->stops; };
    sv.batchEnded = [] { return true; };
    sv.startFormat = [r](const std::string& drive) { r->formats.push_back(drive); };
    sv.startClear = [r](const std::string& root) { r->clears.push_back(root); };
    sv.startInstall = [r](const std::string& source, const std::string& target) {
        r->installs.push_back(source + "|" + target);
        return true;
    };
    sv.stopAllWorkers = [r] { ++r->workerStops; };
    sv.deleteFileIfExists = [r](const std::string& path) { r->deleted.push_back(path); };
    // Time stands still until a test changes tick.
    sv.tickMs = [r] { return r->tick; };
    sv.downloadFolder = [] { return std::string("D:\\Download"); };
    sv.vehicleFolder = [] { return std::string("D:\\Download\\CAR"); };
    sv.timeStamp = [] { return std::string("2026-12-15 06:00:00"); };
    controller = std::make_unique<workflow::UpdateController>(std::move(ui), std::move(sv));
}

void ControllerTest::SelectDrive(const std::string& root) {
    app::App().selectedDrive = root;
}

// A need of 3 gives 3 files and 300 bytes, all still to be fetched, and then clicks the main
// button once.
void ControllerTest::StartDownloading(int need) {
    rec.totals.totalBytes = 100ull * need;
    rec.totals.fileCount = need;
    rec.totals.needCount = need;
    rec.fetchResults = {1};
    controller->MainButtonClicked();
}

// The 64-bit value travels as two halves, low first: 0x100000002 is passed as 2 and 1.
void ControllerTest::Event(int event, uint64_t value, const char* text) {
    controller->OnDownloadProgress(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                                   text);
}

// One whole file in order: its size, the bytes received, then its result. A negative result is
// sign-extended, so -1 fills both halves with ones.
void ControllerTest::ReportFile(const char* path, uint64_t size, uint64_t bytes, int result) {
    Event(download::DL_EVT_TOTAL, size, path);
    Event(download::DL_EVT_BYTES, bytes, path);
    Event(download::DL_EVT_FILE_DONE, static_cast<uint64_t>(result), path);
}

} // namespace controllertest
