// The update screen's controls and seams over scripted controller services.
#include <gtest/gtest.h>

#include <thread>

#include "UpdateScreenFixture.h"
#include "download/DownloadEvents.h"
#include "download/DownloadTypes.h"
#include "media/ChosenDrives.h"
#include "media/MediaSeams.h"
#include "platform/Ui.h"
#include "screens/update/UpdateScreen.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"
#include "workflow/controller/ControllerRegistry.h"

namespace updatetest {
namespace {

using screens::DLG_CAR_INFO;
using namespace workflow;

// A null button counts as not visible, so a false result means either hidden or absent; a true
// result proves that the button exists.
bool Visible(const UIBTN* b) {
    return b && b->Has(UI_VISIBLE);
}
bool Enabled(const UIBTN* b) {
    return b && b->Has(UI_ENABLED);
}

// Two buttons stand for one format box, the "on" one and the "off" one, and each step expects
// exactly one of them to be visible. Without a drive the box shows "off" at left 728. With a
// selected drive it shows "on" at left 722, and each click swaps the pair and flips
// FormatChosen().
TEST_F(UpdateScreenTest, FormatBoxFollowsTheDrive) {
    Open();
    EXPECT_EQ(Services().prepares, 0); // asked at the first tick, once the screen is up
    screen->OnTick();
    EXPECT_EQ(Services().prepares, 1);
    EXPECT_FALSE(Visible(Button(DLG_CAR_INFO::kFormatOnId)));
    ASSERT_TRUE(Visible(Button(DLG_CAR_INFO::kFormatOffId)));
    EXPECT_EQ(Button(DLG_CAR_INFO::kFormatOffId)->Label(), "포맷 불가능");
    EXPECT_EQ(Button(DLG_CAR_INFO::kFormatOffId)->Rect().left, 728);
    Click(DLG_CAR_INFO::kFormatOffId); // nothing to format
    EXPECT_TRUE(Visible(Button(DLG_CAR_INFO::kFormatOffId)));

    // The new card is picked up in OnTick, so the tick has to come before the checks. The selected
    // drive is asserted because everything below depends on it.
    DeclareCard('E', "card");
    screen->OnTick();
    ASSERT_EQ(media::Drives().selectedDrive, "E:\\");
    EXPECT_TRUE(Visible(Button(DLG_CAR_INFO::kFormatOnId)));
    EXPECT_FALSE(Visible(Button(DLG_CAR_INFO::kFormatOffId)));
    EXPECT_EQ(Button(DLG_CAR_INFO::kFormatOnId)->Label(), "포맷(권장사항)");
    EXPECT_EQ(Button(DLG_CAR_INFO::kFormatOnId)->Rect().left, 722);
    // Formatting is chosen by default once there is a drive; the user has to click to decline it.
    EXPECT_TRUE(screen->Controller().FormatChosen());
    Click(DLG_CAR_INFO::kFormatOnId);
    EXPECT_FALSE(screen->Controller().FormatChosen());
    EXPECT_TRUE(Visible(Button(DLG_CAR_INFO::kFormatOffId)));
    Click(DLG_CAR_INFO::kFormatOffId);
    EXPECT_TRUE(screen->Controller().FormatChosen());
}

// Walks the main button through start, pause and resume. Image 23 is shown while the download runs
// and 15 once it is paused.
TEST_F(UpdateScreenTest, MainButtonRunsTheDownloadAndLocksTheSetup) {
    Open();
    Click(DLG_CAR_INFO::kMainId);
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), CURRENT_STATE_DOWNLOAD_START);
    EXPECT_EQ(Services().downloadStarts, 1);
    EXPECT_EQ(Button(DLG_CAR_INFO::kMainId)->ImageNumber(), 23);
    EXPECT_FALSE(Visible(Button(DLG_CAR_INFO::kHomeId)));
    for (int id : {DLG_CAR_INFO::kFolderId, DLG_CAR_INFO::kBackBottomId, DLG_CAR_INFO::kFormatOffId})
        EXPECT_FALSE(Enabled(Button(id))) << id;
    EXPECT_TRUE(screen->FormatBoxDimmed());
    Click(DLG_CAR_INFO::kFormatOffId); // the box does nothing once the update runs
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), CURRENT_STATE_DOWNLOAD_START);

    Click(DLG_CAR_INFO::kMainId); // pause
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), CURRENT_STATE_DOWNLOAD_PAUSE);
    EXPECT_EQ(Services().pauses, 1);
    EXPECT_EQ(Button(DLG_CAR_INFO::kMainId)->ImageNumber(), 15);
    // Between the pause click and the batch's own report the button stays disabled, so a resume
    // click cannot come while the old batch is still ending. OnBatchStoppedPaused(1) is what
    // enables it again.
    EXPECT_FALSE(Enabled(Button(DLG_CAR_INFO::kMainId)));
    screen->Controller().OnBatchStoppedPaused(1); // the batch ended paused
    EXPECT_TRUE(Enabled(Button(DLG_CAR_INFO::kMainId)));
    Click(DLG_CAR_INFO::kMainId); // resume
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), CURRENT_STATE_DOWNLOAD_RESUME);
    // Resuming goes through the same service as the first start, so the count rises from 1 to 2.
    EXPECT_EQ(Services().downloadStarts, 2);
}

TEST_F(UpdateScreenTest, BackDuringADownloadStopsTheBatch) {
    Open();
    Click(DLG_CAR_INFO::kMainId);
    Click(DLG_CAR_INFO::kBackBottomId);
    // The screen object is still read after it has left, so leaving must not destroy it at once.
    EXPECT_TRUE(screen->HasLeft());
    EXPECT_EQ(Shown(), std::vector<screens::ScreenKind>{screens::ScreenKind::VehicleSelect});
    EXPECT_EQ(Services().downloadStops, 1);
    EXPECT_EQ(Services().workerStops, 1);
    // Reports that arrive afterwards reach nobody.
    DownloadProgressCallback(download::DL_EVT_TOTAL, 5, 0, "x");
    // The callback was given a total of 5; the view keeps 0 because there is no current update
    // screen to pass the report to.
    EXPECT_EQ(screen->Controller().View().fileTotal, 0u);
    EXPECT_EQ(screens::CurrentUpdateScreen(), nullptr);
}

// Home calls the download stop once even though no download was started here.
TEST_F(UpdateScreenTest, HomeRescansAndGoesToTheMainScreen) {
    Open();
    Click(DLG_CAR_INFO::kHomeId);
    EXPECT_EQ(Shown(), std::vector<screens::ScreenKind>{screens::ScreenKind::Main});
    EXPECT_EQ(Services().downloadStops, 1);
}

// The result and the totals are scripted before Open() so that they are in place whenever the
// screen asks for them. With these values a single click on the main button ends on the finish
// screen.
TEST_F(UpdateScreenTest, DownloadToThePcOnlyEndsOnTheFinishScreen) {
    Services().fetchResult = 0;
    Services().totals = {300, 3, 0, 300, 3, 0};
    Open();
    Click(DLG_CAR_INFO::kMainId);
    EXPECT_EQ(Shown(), std::vector<screens::ScreenKind>{screens::ScreenKind::Finish});
    EXPECT_TRUE(screen->HasLeft());
}

TEST_F(UpdateScreenTest, WorkersHandTheirOutcomesToTheOpenScreensController) {
    screens::RegisterUpdateScreen();
    workflow::HandOutcomeToController(media::InstallOutcome{}); // no screen: dropped
    Open();
    // -1 means that no state is pending, which shows that the outcome handed over before Open()
    // was not kept for the new screen.
    EXPECT_EQ(screen->Controller().PendingState(), -1);
    workflow::HandOutcomeToController(media::ClearOutcome{media::ClearResult::kNoFreeSpaceInfo});
    EXPECT_EQ(screen->Controller().PendingState(), CURRENT_STATE_CLEAR_END);
    // The pending state opens a modal popup inside OnTick, so the step that ends it must be queued
    // before the tick.
    host.script.push_back([] { UI_EndModal(UI_GetCurrent(), 1); }); // the popup's OK
    screen->OnTick();
    EXPECT_EQ(screen->MainButtonText(), "재시도");
    download::SendDownloadEvent(download::DL_EVT_TOTAL, 1234, "a");
    EXPECT_EQ(screen->Controller().View().fileTotal, 1234u);
    download::EnableButtonGroup(1); // the batch's "enable again" reaches the main button
    EXPECT_EQ(Button(DLG_CAR_INFO::kMainId)->ImageNumber(), 15);
    EXPECT_TRUE(Enabled(Button(DLG_CAR_INFO::kMainId)));
    // The opener was registered globally at the top of the test; it is taken out again so that
    // later tests do not inherit it.
    screens::SetScreenOpener(screens::ScreenKind::Update, nullptr);
}

// The downloader reports a broken connection on the batch's thread: the screen's controls change
// only on the UI thread, at its next turn, and not at all once the screen is gone.
TEST_F(UpdateScreenTest, WorkerReportsReachTheControlsOnTheUiThread) {
    ASSERT_TRUE(platform::UiInit());
    Open();
    Click(DLG_CAR_INFO::kMainId);
    ASSERT_EQ(Button(DLG_CAR_INFO::kMainId)->ImageNumber(), 23);
    // Joining the worker before the checks means that nothing below reads the controller while the
    // other thread writes it.
    std::thread worker(
        [this] { screen->Controller().OnDownloadProgress(download::DL_EVT_PAUSED, 0, 0, nullptr); });
    worker.join();
    // The controller's state changes at once on the worker's thread, while the button waits for
    // UiPump(). A reader can therefore see the paused state together with the running image 23.
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), CURRENT_STATE_DOWNLOAD_PAUSE);
    EXPECT_EQ(Button(DLG_CAR_INFO::kMainId)->ImageNumber(), 23); // not touched from the worker
    platform::UiPump();
    EXPECT_EQ(Button(DLG_CAR_INFO::kMainId)->ImageNumber(), 15);
    EXPECT_FALSE(Enabled(Button(DLG_CAR_INFO::kMainId)));

    // The same call enables the main button in the test of the main button. Here its post is still
    // queued when Home is clicked, so a button that stays disabled after the pump proves that the
    // post was dropped.
    std::thread late([this] { screen->Controller().OnBatchStoppedPaused(1); });
    late.join();
    Click(DLG_CAR_INFO::kHomeId); // the screen leaves before the post is run
    platform::UiPump();
    EXPECT_FALSE(Enabled(Button(DLG_CAR_INFO::kMainId)));
    platform::UiShutdown();
}

} // namespace
} // namespace updatetest
