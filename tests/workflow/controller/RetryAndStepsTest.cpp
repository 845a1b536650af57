// Failed transfers resumed by the controller itself, and the steps that run off the UI thread.
#include "ControllerFixture.h"

#include "app/ResultReport.h"
#include "app/UpdateOutcome.h"
#include "download/DownloadTypes.h"
#include "service/UpdateFacts.h"
#include "workflow/CloseRequest.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace controllertest {
namespace {

using namespace workflow;

const std::string kConnectionBox =
    "미레보|서버 연결이 원활치 않아 다운로드가 멈추었습니다.\n\n네트워크를 확인한 후 "
    "이어받기를 눌러 주십시오.";

class RetryTest : public ControllerTest {
  protected:
    // A transfer of the running batch fails with `result`; the batch ends paused.
    void Fail(int result) {
        if (result == download::DL_ERR_CONNECT)
            Event(download::DL_EVT_PAUSED); // the downloader's own report comes first
        Event(download::DL_EVT_ERROR, static_cast<uint64_t>(result));
        controller->OnBatchStoppedPaused(1);
    }
    // Ticks with the clock moved on by `ms`.
    void TickAfter(uint64_t ms) {
        rec.tick += ms;
        controller->OnTick();
    }
};

TEST_F(RetryTest, ABrokenTransferResumesByItselfAfterOneTwoAndFourSeconds) {
    StartDownloading(2);
    for (const uint64_t delay : {1000u, 2000u, 4000u}) {
        SCOPED_TRACE(delay);
        const int starts = rec.downloadStarts;
        Fail(download::DL_ERR_CONNECT);
        EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_PAUSE);
        EXPECT_EQ(rec.mainText, "이어받기");
        EXPECT_TRUE(rec.mainEnabled);
        controller->OnTick(); // the retry is timed
        ProgressView v = controller->View();
        EXPECT_EQ(v.pause, PauseCause::kRetrying);
        EXPECT_EQ(v.retryInSeconds, static_cast<int>(delay / 1000));
        EXPECT_FALSE(v.moving);
        TickAfter(delay - 1);
        EXPECT_EQ(rec.downloadStarts, starts);
        TickAfter(1);
        EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_RESUME);
        EXPECT_EQ(rec.downloadStarts, starts + 1);
        EXPECT_EQ(rec.faces.back(), "pause:1");
    }
    EXPECT_TRUE(rec.popups.empty()); // nothing to click while it recovers

    // The third retry fails too: the user is told once, with the program's title, and resumes.
    Fail(download::DL_ERR_CONNECT);
    controller->OnTick();
    EXPECT_EQ(rec.popups, std::vector<std::string>{kConnectionBox});
    EXPECT_EQ(controller->View().pause, PauseCause::kFailed);
    EXPECT_EQ(rec.mainText, "이어받기");
    EXPECT_TRUE(rec.mainEnabled);
    TickAfter(60000);
    EXPECT_EQ(rec.downloadStarts, 4);
    EXPECT_EQ(rec.popups.size(), 1u);
    controller->MainButtonClicked();
    EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_RESUME);
    EXPECT_EQ(rec.downloadStarts, 5);
    // A failure after the user's resume gets its retries again.
    Fail(download::DL_ERR_CONNECT);
    controller->OnTick();
    EXPECT_EQ(controller->View().retryInSeconds, 1);
}

TEST_F(RetryTest, DataThatArrivedMakesTheNextFailureANewOne) {
    StartDownloading(1);
    for (int round = 0; round < 5; ++round) {
        Fail(download::DL_ERR_CONNECT);
        controller->OnTick();
        EXPECT_EQ(controller->View().retryInSeconds, 1) << round;
        TickAfter(1000);
        Event(download::DL_EVT_FILE_BEGIN, 10u * (round + 1), "a.bin"); // a chunk was written
        EXPECT_TRUE(controller->View().moving);
    }
    TickAfter(2000);
    EXPECT_FALSE(controller->View().moving); // nothing came for two seconds
    EXPECT_TRUE(rec.popups.empty());
    EXPECT_EQ(rec.downloadStarts, 6);
}

TEST_F(RetryTest, OnlyConnectionFailuresAreRetried) {
    const struct {
        int result;
        PauseCause cause;
    } rows[] = {
        {.result = download::DL_ERR_NOT_FOUND,
         .cause = PauseCause::kFailed}, // told by the batch; retrying cannot help
        {.result = download::DL_ERR_WRITE, .cause = PauseCause::kFailed},
        {.result = download::DL_ERR_DISK_FULL, .cause = PauseCause::kFailed}, // told by the downloader
        {.result = download::DL_ERR_PAUSED, .cause = PauseCause::kUser},      // the user's pause
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.result);
        MakeController();
        rec.downloadStarts = 0;
        StartDownloading(1);
        if (row.result == download::DL_ERR_PAUSED)
            controller->MainButtonClicked();
        Event(download::DL_EVT_ERROR, static_cast<uint64_t>(row.result));
        controller->OnBatchStoppedPaused(1);
        EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_PAUSE); // also without a pause report before
        TickAfter(1000);
        TickAfter(60000);
        EXPECT_EQ(controller->View().pause, row.cause);
        EXPECT_EQ(rec.downloadStarts, 1);
        EXPECT_EQ(rec.mainText, "이어받기");
    }
}

// The batch turned to a file whose transfer failed before its first chunk: the current line shows
// that file (its name, no bytes), not the previous one's name and bytes over its size.
TEST_F(RetryTest, TheCurrentFileIsTheOneTheBatchTurnedTo) {
    StartDownloading(2);
    Event(download::DL_EVT_TOTAL, 409600, "D:\\Download\\CAR\\region_2.bin");
    Event(download::DL_EVT_BYTES, 409600);
    Event(download::DL_EVT_FILE_BEGIN, 409600, "region_2.bin");
    Event(download::DL_EVT_FILE_DONE, 0, "D:\\Download\\CAR\\region_2.bin");
    Event(download::DL_EVT_TOTAL, 72400, "D:\\Download\\CAR\\poi 3.dat");
    Fail(download::DL_ERR_CONNECT);
    const ProgressView v = controller->View();
    EXPECT_EQ(v.fileName, "poi 3.dat");
    EXPECT_EQ(v.fileTotal, 72400u);
    EXPECT_EQ(v.fileBytes, 0u);
}

TEST_F(RetryTest, LeavingDropsARetryThatWaits) {
    StartDownloading(1);
    Fail(download::DL_ERR_CONNECT);
    controller->OnTick();
    controller->StopWork();
    TickAfter(5000);
    TickAfter(5000);
    EXPECT_EQ(rec.downloadStarts, 1);
}

// With the steps on a worker, the main button returns at once and the screen keeps ticking while
// the lists are fetched; the run goes on from the tick after the fetch has ended.
TEST_F(ControllerTest, TheFileListsAreFetchedOffTheCallersThread) {
    rec.stepsOnWorker = true;
    MakeController();
    std::atomic<bool> release{false};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onWorker{false};
    rec.fetchWait = [&] {
        onWorker = std::this_thread::get_id() != caller;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    rec.totals = {200, 2, 2, 0, 0, 0};
    rec.fetchResults = {1};
    ASSERT_EQ(controller->PrepareUpdate(), 1);
    EXPECT_EQ(controller->MainButtonClicked(), 1);
    EXPECT_TRUE(controller->Busy());
    EXPECT_EQ(rec.serverWaits, 1); // the wait popup offers to end the program
    EXPECT_EQ(rec.waitLines.back(), "파일정보를 내려받는 중입니다.");
    for (int i = 0; i < 5; ++i)
        controller->OnTick();
    EXPECT_EQ(controller->MainButtonClicked(), 0); // the popup stands over the screen
    EXPECT_EQ(rec.states, States{CURRENT_STATE_FILEINFO_START});
    EXPECT_FALSE(rec.setupEnabled);
    release = true;
    for (int i = 0; i < 1000 && controller->Busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        controller->OnTick();
    }
    EXPECT_TRUE(onWorker.load());
    EXPECT_EQ(rec.states, (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END,
                                  CURRENT_STATE_DOWNLOAD_START}));
    EXPECT_EQ(rec.waitOpened, rec.waitClosed);
    EXPECT_EQ(rec.downloadStarts, 1);
}

// A retry after a failed run is a new run: closing the window before it ends is a cancel, whatever
// the run before it ended with.
TEST_F(ControllerTest, ANewRunIsNotReportedAsFinishedByTheEndOfTheRunBefore) {
    service::UpdateFacts& facts = service::Facts();
    const auto stamp = [&](const char* start, const char* end) {
        std::lock_guard lock(facts.mutex);
        facts.updateStartTime = start;
        facts.updateEndTime = end;
    };
    stamp("2026-12-15 10:00:00", "2026-12-15 10:05:00"); // the run before ended
    MakeController();
    rec.totals = {200, 2, 2, 0, 0, 0};
    rec.fetchResults = {1};
    ASSERT_EQ(controller->PrepareUpdate(), 1);
    EXPECT_EQ(controller->MainButtonClicked(), 1);
    EXPECT_EQ(rec.downloadStarts, 1); // the new run is downloading when the window is closed
    const app::ExitRequest close = workflow::CloseRequestNow();
    EXPECT_NE(close.resultCode, 1);
    EXPECT_STRNE(close.message.c_str(), app::kReportOk);
    stamp("", "");
}

TEST_F(ControllerTest, ListsThatCannotBeHadOnAWorkerReopenTheSetup) {
    rec.stepsOnWorker = true;
    MakeController();
    rec.fetchResults = {-1};
    ASSERT_EQ(controller->PrepareUpdate(), 1);
    EXPECT_EQ(controller->MainButtonClicked(), 1);
    EXPECT_FALSE(rec.setupEnabled);
    for (int i = 0; i < 1000 && controller->Busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        controller->OnTick();
    }
    EXPECT_EQ(rec.states, (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_READY}));
    EXPECT_TRUE(rec.setupEnabled);
    EXPECT_TRUE(rec.homeVisible);
    EXPECT_EQ(rec.waitOpened, rec.waitClosed);
}

// The screen says at once that the medium is current: no button has to be pressed for it.
TEST_F(ControllerTest, ACurrentMediumIsKnownAsSoonAsTheVersionsAre) {
    SelectDrive("E:\\");
    rec.mediumCurrent = true;
    controller->BeginPrepare();
    EXPECT_EQ(rec.serverWaits, 1);
    EXPECT_EQ(rec.waitLines.back(), "서버에서 최신 버전 정보를 받고 있습니다.");
    EXPECT_EQ(rec.waitOpened, rec.waitClosed);
    EXPECT_TRUE(controller->View().upToDate);
    EXPECT_TRUE(rec.popups.empty());
    // Another medium chosen before the start is compared afresh.
    rec.mediumCurrent = false;
    rec.mediumDevice = 2;
    controller->OnDrivesChanged();
    EXPECT_FALSE(controller->View().upToDate);
}

} // namespace
} // namespace controllertest
