/*
 * Builds the UpdateController under test out of lambdas that write what the controller does into
 * one Recorder and take their answers from it. A test scripts the recorder, drives the controller
 * through the helpers, then reads the recorder back. Nothing is downloaded, formatted or copied:
 * the start services only note the call, and the test delivers progress and outcomes itself. Time
 * moves only when a test changes the recorder's tick. The selected drive and the settings are
 * process-wide, so they are set before each controller is built.
 */
#include "ControllerFixture.h"

#include "app/Settings.h"
#include "download/DownloadTypes.h"
#include "media/ChosenDrives.h"

#include <utility>

namespace workflow {

// googletest finds this through argument-dependent lookup, so it must stay in the namespace of
// UpdateState. A value outside the table is printed as its number.
void PrintTo(UpdateState state, std::ostream* out) {
    static const std::pair<UpdateState, const char*> kNames[] = {
        {CURRENT_STATE_READY, "CURRENT_STATE_READY"},
        {CURRENT_STATE_DOWNLOAD_START, "CURRENT_STATE_DOWNLOAD_START"},
        {CURRENT_STATE_DOWNLOAD_PAUSE, "CURRENT_STATE_DOWNLOAD_PAUSE"},
        {CURRENT_STATE_DOWNLOAD_RESUME, "CURRENT_STATE_DOWNLOAD_RESUME"},
        {CURRENT_STATE_DOWNLOAD_END, "CURRENT_STATE_DOWNLOAD_END"},
        {CURRENT_STATE_FORMAT_START, "CURRENT_STATE_FORMAT_START"},
        {CURRENT_STATE_FORMAT_END, "CURRENT_STATE_FORMAT_END"},
        {CURRENT_STATE_COPY_START, "CURRENT_STATE_COPY_START"},
        {CURRENT_STATE_COPY_END, "CURRENT_STATE_COPY_END"},
        {CURRENT_STATE_COPY_FINISH, "CURRENT_STATE_COPY_FINISH"},
        {CURRENT_STATE_FILEINFO_START, "CURRENT_STATE_FILEINFO_START"},
        {CURRENT_STATE_FILEINFO_END, "CURRENT_STATE_FILEINFO_END"},
        {CURRENT_STATE_CLEAR_START, "CURRENT_STATE_CLEAR_START"},
        {CURRENT_STATE_CLEAR_END, "CURRENT_STATE_CLEAR_END"},
    };
    for (const auto& [value, name] : kNames) {
        if (value == state) {
            *out << name;
            return;
        }
    }
    *out << static_cast<int>(state);
}

} // namespace workflow

namespace controllertest {

void ControllerTest::SetUp() {
    media::Drives().selectedDrive.clear();
    media::Drives().installDrive.clear();
    app::AppSettings().downloadPath = "D:\\Download";
    app::ClearUpdateOutcome();
    MakeController();
}

// The controller goes first, while the recorder its lambdas point to and the drive state are still
// in place.
void ControllerTest::TearDown() {
    controller.reset();
    media::Drives().selectedDrive.clear();
    media::Drives().installDrive.clear();
}

// A test may call this again for a fresh controller; the recorder is not reset, so its counts and
// lists carry on. The lambdas hold a plain pointer to rec, which is declared before controller in
// the fixture and therefore outlives it.
void ControllerTest::MakeController() {
    Recorder* r = &rec;
    workflow::UpdateUiHooks ui;
    ui.popup = [r](const std::string& text, const std::string& title, workflow::PopupKind) {
        r->popups.push_back(title + "|" + text);
        // The size is compared after the push, so 1 means the first popup, and 0 can never match.
        if (static_cast<int>(r->popups.size()) == r->quitAtPopup)
            r->quitting = true; // the window closed during this popup
        // Scripted answers are used up from the front: with {false}, the first popup is refused
        // and later ones are accepted.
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
    ui.openServerWait = [r](const std::string& a, const std::string&) {
        ++r->waitOpened;
        ++r->serverWaits;
        r->waitLines.push_back(a);
    };
    ui.closeWait = [r] { ++r->waitClosed; };
    // Derived from the two counters rather than a flag, so tests can also check that openings and
    // closings balance.
    ui.isWaitOpen = [r] { return r->waitOpened > r->waitClosed; };
    ui.showStartFace = [r](bool on) {
        r->faces.push_back(on ? "start:1" : "start:0");
        // Showing a face also sets the button's enabled state, so whichever of the face hooks and
        // setMainButtonEnabled ran last decides mainEnabled.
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
    ui.stateChanged = [r](int state) { r->states.push_back(static_cast<workflow::UpdateState>(state)); };
    ui.showFinish = [r] { ++r->finishShown; };
    ui.endProgramUpToDate = [r] { ++r->upToDateEnds; };

    workflow::UpdateServices sv;
    sv.prepareUpdate = [r] { return ++r->prepares, r->prepareResult; };
    sv.isMediumCurrent = [r] { return r->mediumCurrent; };
    // The drive is read at each call, so SelectDrive takes effect without a new controller. "E:\"
    // gives the mount point "/media/E"; changing mediumDevice puts another medium behind the same
    // letter.
    sv.chosenMedium = [r] {
        media::Medium m;
        m.root = media::Drives().selectedDrive;
        if (m.Empty())
            return m;
        m.label = "NAVI";
        m.totalBytes = r->mediumCapacity;
        m.identity.device = r->mediumDevice;
        m.identity.mountPoint = "/media/" + m.root.substr(0, 1);
        return m;
    };
    sv.probes.sameMedium = [r](const media::Medium&) { return r->sameMedium; };
    sv.probes.writeProtected = [r](const media::Medium&) { return r->writeProtected; };
    sv.compareWithMedium = [r](const media::Medium& m) { r->compared.push_back(m.root); };
    sv.incompleteFiles = [r] { return r->incomplete; };
    sv.probes.holdsDownloadFolder = [r](const media::Medium&) { return r->downloadFolderOnMedium; };
    sv.quitting = [r] { return r->quitting; };
    // Copied by value, unlike the answers read through r: a test that changes stepsOnWorker must
    // call MakeController again.
    sv.stepsOnWorker = r->stepsOnWorker;
    sv.fetchFileLists = [r] {
        if (r->fetchWait)
            r->fetchWait();
        // The last result is never removed: {-1, 1} gives -1, then 1 for every later fetch, and an
        // empty list gives 1.
        const int result = r->fetchResults.empty() ? 1 : r->fetchResults.front();
        if (r->fetchResults.size() > 1)
            r->fetchResults.erase(r->fetchResults.begin());
        // Counted after fetchWait returns, so a fetch that is still held up is not in fetchCalls
        // yet.
        ++r->fetchCalls;
        return result;
    };
    sv.listTotals = [r] { return r->totals; };
    sv.hasFreeSpace = [r](const std::string&, uint64_t bytes) {
        r->freeSpaceAsked.push_back(bytes);
        return r->diskHasRoom;
    };
    sv.probes.roomAfterClearing = [r](const media::Medium&, uint64_t) { return r->mediumHasRoom; };
    sv.startDownload = [r] {
        ++r->downloadStarts;
        return r->downloadStartsOk;
    };
    sv.pauseDownload = [r] { ++r->pauses; };
    sv.stopDownload = [r] { ++r->stops; };
    // No real batch runs here, so waiting for one to end is over at once.
    sv.batchEnded = [] { return true; };
    sv.startFormat = [r](const media::Medium& m) {
        r->formats.push_back(m.root);
        return true;
    };
    sv.startClear = [r](const media::Medium& m, uint64_t) {
        r->clears.push_back(m.root);
        return true;
    };
    sv.startInstall = [r](const std::string& source, const media::Medium& target) {
        // The two lists grow together, so the same index in both describes one copy.
        r->installs.push_back(source + "|" + target.root);
        r->installMounts.push_back(target.identity.mountPoint);
        return true;
    };
    sv.stopAllWorkers = [r] { ++r->workerStops; };
    sv.deleteFileIfExists = [r](const std::string& path) { r->deleted.push_back(path); };
    sv.tickMs = [r] { return r->tick; };
    sv.location = [] { return workflow::DownloadLocation{"D:\\Download", "CAR", "D:\\Download\\CAR"}; };
    sv.timeStamp = [] { return std::string("2026-12-15 06:00:00"); };
    controller = std::make_unique<workflow::UpdateController>(std::move(ui), std::move(sv));
}

void ControllerTest::SelectDrive(const std::string& root) {
    media::Drives().selectedDrive = root;
}

// For need = 2 the totals are 200 bytes in 2 files, both needed. Any fetch results scripted before
// are replaced by a single success.
void ControllerTest::StartDownloading(int need) {
    rec.totals.totalBytes = 100ull * need;
    rec.totals.fileCount = need;
    rec.totals.needCount = need;
    rec.fetchResults = {1};
    controller->MainButtonClicked();
}

void ControllerTest::Event(int event, uint64_t value, const char* text) {
    // The 64-bit value travels as two 32-bit halves, low first: 5368709120 goes out as 1073741824
    // and 1.
    controller->OnDownloadProgress(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                                   text);
}

void ControllerTest::Outcome(const media::MediaOutcome& outcome) {
    controller->OnMediaOutcome(outcome);
    // The outcome is only handed over by the call above; the tick is what makes the controller act
    // on it.
    controller->OnTick();
}

// Expects failed to lie between 0 and listed. Copy(5, 2) gives good = 3, failures f3.dat and
// f4.dat, and no records written, since one failed file is enough to withhold them.
media::InstallOutcome ControllerTest::Copy(int listed, int failed) {
    media::InstallOutcome o;
    o.listed = listed;
    o.good = listed - failed;
    for (int i = o.good; i < listed; ++i)
        o.failed.push_back({"\\NAVI\\f" + std::to_string(i) + ".dat", media::CopyFailure::kCopyFailed});
    o.recordsWritten = failed == 0;
    return o;
}

// The order follows a real transfer: size, bytes, then result. Passing fewer bytes than the size
// describes a file that stopped short.
void ControllerTest::ReportFile(const char* path, uint64_t size, uint64_t bytes, int result) {
    Event(download::DL_EVT_TOTAL, size, path);
    Event(download::DL_EVT_BYTES, bytes, path);
    Event(download::DL_EVT_FILE_DONE, static_cast<uint64_t>(result), path);
}

workflow::UpdateState ControllerTest::State() const {
    return static_cast<workflow::UpdateState>(controller->GetCurrentUpdateState());
}

workflow::UpdateState ControllerTest::Pending() const {
    return static_cast<workflow::UpdateState>(controller->PendingState());
}

} // namespace controllertest
