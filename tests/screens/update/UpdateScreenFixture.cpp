/*
 * Puts the update screen on a 900 × 600 screen buffer with scripted services in place of
 * downloading, formatting and copying. Open hands the services to a new screen; they take their
 * results from one shared log and count or record calls in it, so a test fills in the log before
 * the step that reads it. Starting a worker here only reports success, and the test itself feeds
 * the progress events to the controller. The other screens' openers just note their kind in Shown.
 */
#include "UpdateScreenFixture.h"

#include "app/Settings.h"
#include "app/Shell.h"
#include "base/Clock.h"
#include "media/ChosenDrives.h"
#include "media/Medium.h"
#include "service/UpdateFacts.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/VehicleSelection.h"
#include "workflow/versions/VersionRecord.h"

namespace updatetest {

// One object for the whole run. SetUp assigns fresh contents to it and never replaces it, so
// references held by the services stay valid.
ServiceLog& Services() {
    static ServiceLog log;
    return log;
}

std::vector<screens::ScreenKind>& Shown() {
    static std::vector<screens::ScreenKind> shown;
    return shown;
}

namespace {

// Each opener carries its kind in its own body and needs no capture. A kind without a case gets a
// null opener.
screens::ScreenOpener OpenerFor(screens::ScreenKind kind) {
    switch (kind) {
    case screens::ScreenKind::Main:
        return [] { Shown().push_back(screens::ScreenKind::Main); };
    case screens::ScreenKind::DriveChooser:
        return [] { Shown().push_back(screens::ScreenKind::DriveChooser); };
    case screens::ScreenKind::VehicleSelect:
        return [] { Shown().push_back(screens::ScreenKind::VehicleSelect); };
    case screens::ScreenKind::Finish:
        return [] { Shown().push_back(screens::ScreenKind::Finish); };
    default:
        return nullptr;
    }
}

// SetUp and TearDown both walk this list; a kind added here needs a case in OpenerFor too.
const screens::ScreenKind kKinds[] = {screens::ScreenKind::Main, screens::ScreenKind::DriveChooser,
                                      screens::ScreenKind::VehicleSelect, screens::ScreenKind::Finish};

} // namespace

void UpdateScreenTest::SetUp() {
    MediaFixture::SetUp();
    // A failure leaves SetUp at once and the test body is not run, but TearDown still is.
    ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1);
    app::ResetShellForTest();
    Services() = ServiceLog{};
    Shown().clear();
    for (auto kind : kKinds)
        screens::SetScreenOpener(kind, OpenerFor(kind));
    workflow::VehicleSelection selection;
    selection.modelCode = "JQ";
    selection.modelName = "버스";
    selection.submodelCode = "JQ1";
    selection.submodelName = "JQ 시내버스";
    selection.folderName = "JQ 시내버스";
    workflow::SetSelection(selection);
    service::UpdateFacts& s = service::Facts();
    app::AppSettings().downloadPath = (Tmp() / "Download").string();
    s.latest.app = "2.31.0504";
    s.latest.map = "2026.11";
    // With no drive chosen, chosenMedium gives an empty Medium.
    media::Drives().selectedDrive.clear();
    media::Drives().installDrive.clear();
}

// The views are closed and destroyed first, while the openers, the selection and the screen buffer
// they may use still exist. The base fixture, set up first, goes last.
void UpdateScreenTest::TearDown() {
    UI_CloseAll();
    UI_CollectDestroyed();
    for (auto kind : kKinds)
        screens::SetScreenOpener(kind, nullptr);
    workflow::SetSelection({});
    media::Drives().selectedDrive.clear();
    media::Drives().installDrive.clear();
    app::ResetShellForTest();
    Screen_Destroy();
    MediaFixture::TearDown();
}

workflow::UpdateServices UpdateScreenTest::ScriptedServices() {
    ServiceLog& log = Services();
    workflow::UpdateServices sv;
    // The comma counts the call and then returns 1.
    sv.prepareUpdate = [&log] { return ++log.prepares, 1; };
    sv.isMediumCurrent = [&log] { return log.mediumCurrent; };
    // The drive is read at each call, so one chosen after Open is seen.
    sv.chosenMedium = [] {
        const std::string root = media::Drives().selectedDrive;
        return root.empty() ? media::Medium{} : media::DescribeMedium(root);
    };
    sv.probes.sameMedium = [](const media::Medium& m) { return media::SameMedium(m); };
    sv.compareWithMedium = [](const media::Medium&) {};
    sv.incompleteFiles = [] { return std::vector<std::string>{}; };
    sv.probes.holdsDownloadFolder = [](const media::Medium&) { return false; };
    sv.quitting = [] { return UI_IsQuitting() != 0; };
    sv.fetchFileLists = [&log] { return log.fetchResult; };
    sv.listTotals = [&log] { return log.totals; };
    sv.hasFreeSpace = [](const std::string&, uint64_t) { return true; };
    sv.probes.roomAfterClearing = [](const media::Medium&, uint64_t) { return true; };
    sv.startDownload = [&log] { return ++log.downloadStarts, true; };
    sv.pauseDownload = [&log] { ++log.pauses; };
    sv.stopDownload = [&log] { ++log.downloadStops; };
    // There is no real batch to wait for.
    sv.batchEnded = [] { return true; };
    sv.startFormat = [](const media::Medium&) { return true; };
    sv.startClear = [](const media::Medium&, uint64_t) { return true; };
    sv.startInstall = [&log](const std::string& a, const media::Medium& b) {
        log.installs.push_back(a + "|" + b.root);
        return true;
    };
    sv.stopAllWorkers = [&log] { ++log.workerStops; };
    sv.deleteFileIfExists = [](const std::string&) {};
    // Time moves only when a test changes tick. Going from 1000 to 5000 while 40 MB are read back
    // gives 10.00 MB/sec.
    sv.tickMs = [&log] { return log.tick; };
    sv.location = [] {
        const std::string folder = app::AppSettings().downloadPath;
        return workflow::DownloadLocation{folder, "JQ 시내버스", folder + "\\JQ 시내버스"};
    };
    sv.timeStamp = [] { return std::string("2026-12-15 06:00:00"); };
    return sv;
}

// The fixture keeps the pointer for Click and Button; TearDown closes the screen through the view
// system.
screens::DLG_CAR_INFO* UpdateScreenTest::Open() {
    screen = UI_Create<screens::DLG_CAR_INFO>(ScriptedServices());
    UI_SetRoot(screen);
    UI_Show(screen, nullptr);
    UI_Activate(screen, nullptr);
    return screen;
}

// Goes straight to the screen's handler, without a pointer position or a look at the button's
// state.
void UpdateScreenTest::Click(int id) {
    screen->OnEvent(id, UI_EVT_CLICK, nullptr);
}

// Counts from 0 among the buttons sharing an id: with ids 5, 7, 5, Button(5, 1) is the third item.
// The count rises only on a matching id, and too few matches give null.
const UIBTN* UpdateScreenTest::Button(int id, int nth) {
    UICC& buttons = screen->Buttons();
    for (int i = 0, seen = 0; i < buttons.Count(); ++i) {
        if (buttons.Item(i)->Id() == id && seen++ == nth)
            return buttons.Item(i);
    }
    return nullptr;
}

} // namespace updatetest
