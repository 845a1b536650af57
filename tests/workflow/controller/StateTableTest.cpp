// The update state machine through fake screen hooks and services.
#include "ControllerFixture.h"

#include "app/ResultReport.h"
#include "download/DownloadTypes.h"
#include "media/ChosenDrives.h"
#include "media/InstallWorker.h"
#include "service/UpdateFacts.h"
#include "workflow/controller/ControllerRegistry.h"

namespace controllertest {
namespace {

using namespace workflow;

// Drives one update controller through its public calls and checks the states it enters, the boxes
// it shows and the work it asks for. A test sets answers and results in rec, presses the main
// button or feeds download and copy events, then reads back what rec recorded. A finished batch or
// a posted state waits until OnTick handles it, so the order of event and tick matters. Tests that
// loop over cases renew both rec and the controller, so that one case's boxes and states cannot
// satisfy the next one's checks. Boxes are recorded as title, bar, text, the form kRetryQuestion
// has.
const std::string kRetryQuestion = "다운로드 실패|다운로드에 실패한 파일이 존재합니다. \n해당 파일에 대하여 "
                                   "다시 다운로드를 진행하시겠습니까?";

TEST_F(ControllerTest, AllFilesPresentGoesStraightToTheMediumPhase) {
    SelectDrive("E:\\");
    rec.totals = {300, 3, 0, 300, 3, 0};
    // A fetch result of 0 means nothing is left to download, so the states go from
    // CURRENT_STATE_FILEINFO_END to CURRENT_STATE_DOWNLOAD_END without
    // CURRENT_STATE_DOWNLOAD_START. A result of -1 is a failed fetch, as
    // FailedListsOrAFullDiskLeaveTheStateReady shows.
    rec.fetchResults = {0};
    EXPECT_EQ(controller->MainButtonClicked(), 1);
    EXPECT_EQ(rec.states, (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END,
                                  CURRENT_STATE_DOWNLOAD_END, CURRENT_STATE_FORMAT_START}));
    EXPECT_EQ(rec.downloadStarts, 0);
    ASSERT_EQ(rec.formats, std::vector<std::string>{"E:\\"});
    EXPECT_EQ(rec.waitLines.back(), "* 이동식 저장매체 (E:\\)를 포맷 작업 중입니다.");
    // While the medium is being formatted the ways off the screen and the settings stay locked.
    EXPECT_FALSE(rec.closeEnabled);
    EXPECT_FALSE(rec.homeVisible);
    EXPECT_FALSE(rec.setupEnabled);
    EXPECT_EQ(rec.popups,
              std::vector<std::string>{"이동식 저장매체 포맷|포맷할 이동식 저장매체: E: [NAVI]  16.00 GB"
                                       "\n\n이동식 저장매체에 저장된 데이터가 모두 삭제됩니다."
                                       "\n\n계속 진행하시겠습니까?"}); // asked once, naming the medium
}

TEST_F(ControllerTest, DecliningTheFormatKeepsTheScreenReady) {
    SelectDrive("E:\\");
    rec.popupAnswers = {false};
    EXPECT_EQ(controller->MainButtonClicked(), 0);
    EXPECT_EQ(State(), CURRENT_STATE_READY);
    // The format question comes before the lists are fetched, so a No ends the click without a
    // fetch.
    EXPECT_EQ(rec.fetchCalls, 0);
    EXPECT_TRUE(rec.setupEnabled);
    EXPECT_TRUE(rec.homeVisible);
}

TEST_F(ControllerTest, NoMediumEndsWithTheFinishScreenWithoutAFormatQuestion) {
    // Format is chosen but no drive is selected: the question must depend on having a medium, not
    // on this setting alone.
    controller->SetFormatChosen(true);
    rec.totals = {100, 1, 0, 100, 1, 0};
    rec.fetchResults = {0};
    controller->MainButtonClicked();
    EXPECT_TRUE(rec.popups.empty());
    EXPECT_EQ(rec.states,
              (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END, CURRENT_STATE_DOWNLOAD_END}));
    EXPECT_EQ(rec.finishShown, 1);
    // Without a medium the end of the download is the end of the run, so the end time is already
    // set here.
    EXPECT_EQ(service::Facts().updateEndTime, "2026-12-15 06:00:00");
}

TEST_F(ControllerTest, FailedListsOrAFullDiskLeaveTheStateReady) {
    rec.fetchResults = {-1};
    EXPECT_EQ(controller->MainButtonClicked(), 0);
    EXPECT_EQ(rec.states, (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_READY}));
    // Each wait box opened for the fetch must be closed on the failure path too, or it would stay
    // over a screen that is ready again.
    EXPECT_EQ(rec.waitOpened, rec.waitClosed);

    // Only the states are cleared. The same controller goes on, which also shows that a failed
    // fetch leaves it able to start again; the other records still hold the first attempt, so the
    // checks below read their last entries.
    rec.states.clear();
    rec.diskHasRoom = false;
    StartDownloading(2);
    EXPECT_EQ(rec.states,
              (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END, CURRENT_STATE_READY}));
    EXPECT_EQ(rec.popups.back(), "|다운로드 받을 로컬 디스크의 남은 용량이 부족합니다.");
    // The room asked for is the bytes still to download: two files of 100 bytes make 200.
    EXPECT_EQ(rec.freeSpaceAsked.back(), 200u);
    EXPECT_EQ(rec.downloadStarts, 0);
}

TEST_F(ControllerTest, PauseAndResumeCountFinishedFilesOnce) {
    StartDownloading(3);
    EXPECT_EQ(rec.states, (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END,
                                  CURRENT_STATE_DOWNLOAD_START}));
    EXPECT_EQ(rec.faces.back(), "pause:1");
    ASSERT_EQ(rec.downloadStarts, 1);
    ReportFile("D:\\Download\\CAR\\a.bin", 100, 100);
    Event(download::DL_EVT_TOTAL, 100, "D:\\Download\\CAR\\b.bin");
    Event(download::DL_EVT_BYTES, 40);
    // The value of a begin event is not added to the progress: a.bin's 100 and b.bin's 40 stay
    // 140, not 180.
    Event(download::DL_EVT_FILE_BEGIN, 40, "b.bin");
    EXPECT_EQ(controller->View().bytesDone, 140u);

    controller->MainButtonClicked(); // pause
    EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_PAUSE);
    EXPECT_EQ(rec.pauses, 1);
    EXPECT_EQ(rec.faces.back(), "start:0");
    // The pause click alone leaves the button face at "start:0". The main button is enabled again
    // when the batch reports that it has stopped.
    controller->OnBatchStoppedPaused(1); // the batch ended paused
    EXPECT_TRUE(rec.mainEnabled);

    controller->MainButtonClicked(); // resume
    EXPECT_EQ(rec.states,
              (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END, CURRENT_STATE_DOWNLOAD_START,
                      CURRENT_STATE_DOWNLOAD_PAUSE, CURRENT_STATE_DOWNLOAD_RESUME}));
    EXPECT_EQ(rec.faces.back(), "pause:1");
    EXPECT_EQ(rec.downloadStarts, 2);
    // 300 bytes listed less the 140 already held leaves 160, so a resume does not ask for room for
    // bytes that are on the disk.
    EXPECT_EQ(rec.freeSpaceAsked.back(), 160u); // what is left to download

    // The resumed batch reports the finished file and the partial bytes again.
    ReportFile("D:\\Download\\CAR\\a.bin", 100, 100);
    // The finished file is recognised when it is reported again, so the count stays 1. The resumed
    // batch has accounted for only 100 bytes at this point, yet the view must not fall back from
    // 140 to 100.
    EXPECT_EQ(controller->View().filesDone, 1);
    EXPECT_EQ(controller->View().bytesDone, 140u); // held until the reports catch up
    Event(download::DL_EVT_TOTAL, 100, "D:\\Download\\CAR\\b.bin");
    Event(download::DL_EVT_BYTES, 40);
    // Download byte events are increments: the repeated 40 and the new 60 together make b.bin's
    // 100.
    Event(download::DL_EVT_BYTES, 60);
    Event(download::DL_EVT_FILE_DONE, 0, "D:\\Download\\CAR\\b.bin");
    ReportFile("D:\\Download\\CAR\\c.bin", 100, 100);
    const ProgressView v = controller->View();
    EXPECT_EQ(v.filesDone, 3);
    // 100 for a.bin, 40 + 60 for b.bin and 100 for c.bin. Adding the resumed reports to the
    // earlier 140 would have given 440 of 300.
    EXPECT_EQ(v.bytesDone, 300u);
}

TEST_F(ControllerTest, APauseReportedByTheDownloaderEndsInThePausedState) {
    StartDownloading(2);
    Event(download::DL_EVT_PAUSED); // a broken connection
    EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_PAUSE);
    // Nobody pressed the button here, but the controller still passes the pause on once, as it
    // does after a click. The button stays disabled because the batch has not yet reported its
    // stop.
    EXPECT_EQ(rec.pauses, 1);
    EXPECT_FALSE(rec.mainEnabled);
}

TEST_F(ControllerTest, ResumeWithoutRoomStaysPaused) {
    StartDownloading(2);
    controller->MainButtonClicked();
    rec.diskHasRoom = false;
    // The result 1 does not say that a batch was started. The state and the count of download
    // starts show that the resume was turned down, and the face "start:1" leaves the button usable
    // for another try.
    EXPECT_EQ(controller->MainButtonClicked(), 1);
    EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_PAUSE);
    EXPECT_EQ(rec.faces.back(), "start:1");
    EXPECT_EQ(rec.downloadStarts, 1);
}

TEST_F(ControllerTest, CrcFailureWithRetryDeletesTheFileAndFetchesTheListsAgain) {
    StartDownloading(2);
    // The last argument is the file's result. All 100 bytes arrived, so only this code marks a.bin
    // as bad.
    ReportFile("D:\\Download\\CAR\\a.bin", 100, 100, download::DL_ERR_CRC);
    ReportFile("D:\\Download\\CAR\\b.bin", 100, 100);
    Event(download::DL_EVT_BATCH_DONE);
    EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_START); // nothing on the worker
    // The second fetch is to find one file missing, the deleted a.bin; b.bin stays on the disk and
    // is not needed again.
    rec.totals.needCount = 1;
    controller->OnTick();
    EXPECT_EQ(rec.popups.back(), "다운로드 실패|다운로드에 실패한 파일이 존재합니다. \n해당 파일에 대하여 "
                                 "다시 다운로드를 진행하시겠습니까?");
    EXPECT_EQ(rec.deleted, std::vector<std::string>{"D:\\Download\\CAR\\a.bin"});
    EXPECT_EQ(rec.fetchCalls, 2);
    EXPECT_EQ(rec.downloadStarts, 2);
    // The retry must empty the failed list, otherwise the old failure would bring up the question
    // again at the end of the second batch.
    EXPECT_TRUE(controller->FailedFiles().empty());
    EXPECT_EQ(rec.states,
              (States{CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END, CURRENT_STATE_DOWNLOAD_START,
                      CURRENT_STATE_READY, CURRENT_STATE_FILEINFO_START, CURRENT_STATE_FILEINFO_END,
                      CURRENT_STATE_DOWNLOAD_START}));
    // The first tick uses up the finished batch. If it stayed marked, this tick would ask and
    // fetch once more.
    controller->OnTick(); // handled once
    EXPECT_EQ(rec.fetchCalls, 2);
}

// The medium stays selected: the finish screen shows the failure and offers the retry.
TEST_F(ControllerTest, FormatFailureKeepsTheMediumAndEndsOnAFailedFinish) {
    SelectDrive("E:\\");
    StartDownloading(1);
    Event(download::DL_EVT_BATCH_DONE);
    controller->OnTick();
    ASSERT_EQ(State(), CURRENT_STATE_FORMAT_START);
    // A default FormatOutcome stands for a failed format.
    media::FormatOutcome failed;
    Outcome(failed);
    EXPECT_EQ(rec.popups.back(),
              "포맷|FAT32 포맷을 하는 데 실패하였습니다. \n이동식 저장매체를 확인해 주세요.");
    EXPECT_EQ(media::Drives().selectedDrive, "E:\\");
    // The state goes back to CURRENT_STATE_DOWNLOAD_END, not to ready. From there the main button
    // runs the medium phase again, as ClearingFailuresKeepTheScreenWithRetry shows.
    EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_END);
    EXPECT_EQ(rec.finishShown, 1);
    EXPECT_TRUE(rec.installs.empty());
    EXPECT_TRUE(rec.closeEnabled);
    EXPECT_EQ(app::LastUpdateOutcome().reason, app::FailureReason::kFormatFailed);
    EXPECT_EQ(app::ResultReportFor(app::LastUpdateOutcome()).code, 0);
}

// The system mounts the new file system at a new place: the copy goes there, not to the old one.
TEST_F(ControllerTest, FormatSuccessCopiesOntoTheFormattedMediumWhereverItIsNow) {
    SelectDrive("E:\\");
    StartDownloading(1);
    Event(download::DL_EVT_BATCH_DONE);
    controller->OnTick();
    media::Medium formatted;
    formatted.root = "E:\\";
    // The root stays E: while the mount point differs, so a check of the drive letter alone could
    // not tell whether the copy follows the new place. That is why installMounts is checked
    // besides installs.
    formatted.identity.mountPoint = "/media/user/3A1F-09C2";
    Outcome(media::FormatOutcome{true, false, formatted});
    EXPECT_EQ(State(), CURRENT_STATE_COPY_START);
    EXPECT_EQ(rec.installs, std::vector<std::string>{"D:\\Download\\CAR|E:\\"});
    EXPECT_EQ(rec.installMounts, std::vector<std::string>{"/media/user/3A1F-09C2"});
    EXPECT_EQ(media::Drives().installDrive, "E:\\");
}

// A write-protected card is told as such before anything would be formatted or cleared, and the
// finish screen offers the retry once the switch is turned.
TEST_F(ControllerTest, AWriteProtectedCardIsToldBeforeAFormatOrAClearing) {
    for (const bool format : {true, false}) {
        SCOPED_TRACE(format ? "format" : "clearing");
        rec = Recorder{};
        rec.writeProtected = true;
        MakeController();
        SelectDrive("E:\\");
        controller->SetFormatChosen(format);
        StartDownloading(1);
        Event(download::DL_EVT_BATCH_DONE);
        controller->OnTick();
        // Calling back() on an empty vector is undefined, so the test has to stop here if no box
        // was shown.
        ASSERT_FALSE(rec.popups.empty());
        EXPECT_EQ(rec.popups.back(),
                  "미레보|이동식 저장매체가 쓰기 금지되어 있습니다.\n\n쓰기 방지 스위치를 풀고 다시 "
                  "연결한 후 다시 시도해 주십시오.");
        EXPECT_TRUE(rec.formats.empty());
        EXPECT_TRUE(rec.clears.empty());
        EXPECT_EQ(rec.finishShown, 1);
        EXPECT_EQ(app::LastUpdateOutcome().reason, app::FailureReason::kMediumWriteProtected);
    }
}

// A way the clearing can fail, with the box it must bring up. The messages start with a bar
// because these boxes have an empty title.
struct ClearCase {
    media::ClearResult result;
    const char* message;
};

TEST_F(ControllerTest, ClearingFailuresKeepTheScreenWithRetry) {
    for (const ClearCase& c : {ClearCase{.result = media::ClearResult::kNoFreeSpaceInfo,
                              .message = "|업데이트 할 이동식 저장매체를 읽는데 실패했습니다."},
                               ClearCase{.result = media::ClearResult::kNotEnoughSpace,
                               .message = "|업데이트 할 이동식 저장매체의 남은 용량이 부족합니다. [2]"}}) {
        SCOPED_TRACE(c.message);
        rec = Recorder{};
        MakeController();
        SelectDrive("E:\\");
        controller->SetFormatChosen(false);
        StartDownloading(1);
        Event(download::DL_EVT_BATCH_DONE);
        controller->OnTick();
        ASSERT_EQ(State(), CURRENT_STATE_CLEAR_START);
        Outcome(media::ClearOutcome{c.result});
        EXPECT_EQ(rec.popups.back(), c.message);
        EXPECT_EQ(rec.mainText, "재시도");
        EXPECT_TRUE(rec.mainEnabled);
        EXPECT_EQ(State(), CURRENT_STATE_DOWNLOAD_END);
        // Unlike a failed format, a failed clearing does not lead to the finish screen: the update
        // screen stays and its main button becomes the retry.
        EXPECT_EQ(rec.finishShown, 0);
        EXPECT_TRUE(controller->View().busyPopup == false);

        EXPECT_EQ(app::ResultReportFor(app::LastUpdateOutcome()).code, 0); // a close now tells why

        // The retry runs the medium phase again.
        controller->MainButtonClicked();
        // One clearing is the failed one, the other comes from the retry.
        EXPECT_EQ(rec.clears.size(), 2u);
        Outcome(media::ClearOutcome{media::ClearResult::kDone});
        EXPECT_EQ(State(), CURRENT_STATE_COPY_START);
    }
}

// As soon as the lists give the update's size, a medium that cannot take it (the whole card for a
// format, the room once the old update is cleared otherwise) is told, with the sizes, before
// anything is downloaded; the run ends on the finish screen.
TEST_F(ControllerTest, AMediumTooSmallIsToldBeforeTheDownload) {
    for (const bool format : {true, false}) {
        SCOPED_TRACE(format ? "format" : "clearing");
        rec = Recorder{};
        MakeController();
        SelectDrive("E:\\");
        controller->SetFormatChosen(format);
        // In the format pass the card's whole size, 1 GB, is below the update's 3 GB. In the
        // clearing pass 16 GB would be enough, so the refusal there has to come from
        // mediumHasRoom.
        rec.mediumCapacity = format ? 1ull << 30 : 16ull << 30;
        rec.mediumHasRoom = false;
        rec.totals.totalBytes = 3ull << 30;
        rec.totals.fileCount = rec.totals.needCount = 3;
        // A result of 1 says there are files to fetch, so the missing download start below is due
        // to the medium and not to an empty download.
        rec.fetchResults = {1};
        controller->MainButtonClicked();
        EXPECT_EQ(rec.downloadStarts, 0);
        EXPECT_EQ(rec.popups.back(),
                  std::string("미레보|업데이트 할 이동식 저장매체의 남은 용량이 부족합니다.\n\n"
                              "업데이트 크기: 3.00 GB / 이동식 저장매체 용량: ") +
                      (format ? "1.00 GB" : "16.00 GB"));
        EXPECT_EQ(app::LastUpdateOutcome().reason, app::FailureReason::kMediumTooSmall);
        EXPECT_EQ(rec.finishShown, 1);
        EXPECT_TRUE(rec.formats.empty());
        EXPECT_TRUE(rec.clears.empty());
    }
}

TEST_F(ControllerTest, PendingSlotKeepsOnlyTheLastValue) {
    SelectDrive("E:\\");
    controller->PrepareUpdate();
    // OnMediaOutcome is called directly, without a tick, to look at the slot between posting and
    // handling. The second post overwrites the first because there is one slot and no queue.
    controller->OnMediaOutcome(Copy(3, 0)); // posts CURRENT_STATE_COPY_END, then CURRENT_STATE_COPY_FINISH
    EXPECT_EQ(Pending(), CURRENT_STATE_COPY_FINISH);
    controller->OnTick();
    // -1 is the empty slot. The tick has to empty it, or the finish would be handled again at the
    // next one.
    EXPECT_EQ(Pending(), -1);
    EXPECT_EQ(app::LastUpdateOutcome().kind, app::OutcomeKind::kCopied);
    EXPECT_EQ(rec.states, States{CURRENT_STATE_COPY_FINISH}); // onCopyEnd (CURRENT_STATE_COPY_END) never ran
    EXPECT_EQ(rec.popups.back(), "미레보|이동식 저장매체 복사 완료.");
    EXPECT_EQ(rec.finishShown, 1);

    controller->AsyncChangeCurrentUpdateState(42); // unknown values are dropped
    controller->OnTick();
    EXPECT_EQ(Pending(), -1);
    EXPECT_EQ(rec.finishShown, 1);
}

TEST_F(ControllerTest, CurrentMediumEndsTheProgram) {
    SelectDrive("E:\\");
    rec.mediumCurrent = true;
    EXPECT_EQ(controller->MainButtonClicked(), 0);
    EXPECT_EQ(rec.popups.back(),
              "이동식 저장매체 업데이트|이동식 저장매체의 지도는 이미 최신 데이터로 업데이트 되었습니다.");
    EXPECT_EQ(rec.upToDateEnds, 1);
    // The comparison of the medium comes before the fetch, so a card that is already current ends
    // the run without asking for the lists.
    EXPECT_EQ(rec.fetchCalls, 0);
}

// Three files go through the copy counters: a normal one of 1000 bytes, an empty one, and one that
// fails after 20 of its 50 bytes.
TEST_F(ControllerTest, CopyReportsCountBytesAndFiles) {
    controller->OnCopyProgress(media::CP_EVT_FILE_BEGIN, 0, 0, "NAVI/ZQ\\map.dat");
    controller->OnCopyProgress(media::CP_EVT_FILE_SIZE, 1000, 0, "NAVI/ZQ\\map.dat");
    controller->OnCopyProgress(media::CP_EVT_BYTES, 400, 0, "");
    // Copy byte events carry the running total of the file, unlike the download's increments: 400
    // and then 1000 count as 1000, not 1400.
    controller->OnCopyProgress(media::CP_EVT_BYTES, 1000, 0, "");
    controller->OnCopyProgress(media::CP_EVT_FILE_DONE, 1000, 0, "NAVI/ZQ\\map.dat");
    controller->OnCopyProgress(media::CP_EVT_FILE_SIZE, 0, 0, "empty");
    // A value of 0 at the end of a file means that it failed, as for "bad" below. An empty file
    // therefore reports 0xFFFFFFFF: it counts as copied but adds no bytes.
    controller->OnCopyProgress(media::CP_EVT_FILE_DONE, 0xFFFFFFFFu, 0, "empty");
    controller->OnCopyProgress(media::CP_EVT_FILE_SIZE, 50, 0, "bad");
    controller->OnCopyProgress(media::CP_EVT_BYTES, 20, 0, "");
    controller->OnCopyProgress(media::CP_EVT_FILE_DONE, 0, 0, "bad");
    const ProgressView v = controller->View();
    // The name comes from the begin event, cut after the last separator, here a backslash
    // following a slash. The later size events for "empty" and "bad" do not replace it.
    EXPECT_EQ(v.copyFileName, "map.dat");
    // 1000 + 0 + 20: the bytes of the failed file stay in the sum, while the file itself is left
    // out of filesCopied.
    EXPECT_EQ(v.copiedBytes, 1020u);
    EXPECT_EQ(v.filesCopied, 2);
    EXPECT_EQ(controller->LastEvent(), media::CP_EVT_FILE_DONE);
}

TEST_F(ControllerTest, CallbacksReachOnlyTheRegisteredController) {
    // No controller is registered yet, so this call and the next must have no effect, neither on
    // the view nor on the pending slot.
    DownloadProgressCallback(download::DL_EVT_TOTAL, 77, 0, "x");
    HandOutcomeToController(Copy(1, 0));
    EXPECT_EQ(controller->View().fileTotal, 0u);
    EXPECT_EQ(Pending(), -1);
    SetCurrentUpdateController(controller.get());
    // The size comes as two 32-bit halves, low before high. 77 and 1 make 4294967296 + 77, a total
    // that would be cut to 77 if the high half were lost.
    DownloadProgressCallback(download::DL_EVT_TOTAL, 77, 1, "x");
    CopyProgressCallback(media::CP_EVT_FILE_SIZE, 5, 0, "y");
    media::FormatOutcome formatted;
    formatted.formatted = true;
    HandOutcomeToController(formatted);
    // The registry was given a plain pointer that owns nothing, so it is cleared while the
    // controller still exists.
    SetCurrentUpdateController(nullptr);
    EXPECT_EQ(controller->View().fileTotal, (1ull << 32) + 77);
    EXPECT_EQ(controller->View().copyFileSize, 5u);
    // Handing over an outcome only posts the next state; without a tick it is still waiting in the
    // slot.
    EXPECT_EQ(Pending(), CURRENT_STATE_FORMAT_END);
}

TEST_F(ControllerTest, LeavingStopsTheBatchAndTheWorkers) {
    StartDownloading(1);
    controller->StopWork();
    EXPECT_EQ(rec.stops, 1);
    EXPECT_EQ(rec.workerStops, 1);
}

// What the copy's outcome makes of the run: only a complete copy is a success.
TEST_F(ControllerTest, TheCopyOutcomeDecidesSuccessOrFailure) {
    // In Copy the first number is the files listed and the second the files that failed. The
    // stopped flag is set on top of two failed files.
    media::InstallOutcome stopped = Copy(3, 2);
    stopped.stopped = true;
    // A copy's outcome and what the run must make of it. With nothing listed, no file failed, so
    // that row counts as copied.
    const struct {
        const char* what;
        media::InstallOutcome copy;
        app::OutcomeKind kind;
        size_t failedFiles;
        bool copyCompletePopup;
    } cases[] = {
        {.what = "complete",
         .copy = Copy(3, 0),
         .kind = app::OutcomeKind::kCopied,
         .failedFiles = 0,
         .copyCompletePopup = true},
        {.what = "one file failed",
         .copy = Copy(3, 1),
         .kind = app::OutcomeKind::kFailed,
         .failedFiles = 1,
         .copyCompletePopup = false},
        {.what = "stopped",
         .copy = stopped,
         .kind = app::OutcomeKind::kFailed,
         .failedFiles = 2,
         .copyCompletePopup = false},
        {.what = "nothing listed",
         .copy = Copy(0, 0),
         .kind = app::OutcomeKind::kCopied,
         .failedFiles = 0,
         .copyCompletePopup = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec = Recorder{};
        MakeController();
        SelectDrive("E:\\");
        controller->PrepareUpdate();
        Outcome(c.copy);
        const app::UpdateOutcome outcome = app::LastUpdateOutcome();
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.failedFiles.size(), c.failedFiles);
        EXPECT_EQ(rec.finishShown, 1);
        // The emptiness test comes first because a failed copy may show no box at all, and back()
        // needs an element.
        EXPECT_EQ(!rec.popups.empty() && rec.popups.back() == "미레보|이동식 저장매체 복사 완료.",
                  c.copyCompletePopup);
        EXPECT_EQ(app::ResultReportFor(outcome).code, c.kind == app::OutcomeKind::kCopied ? 1 : 0);
    }
}

// Declining the retry leaves the medium alone: nothing is formatted, cleared or copied while a
// listed file is missing or bad (a bad CRC, a wrong size, a file the batch never got or the server
// does not have), and the run ends naming them.
TEST_F(ControllerTest, DecliningTheRetryLeavesTheMediumAlone) {
    // Files can be found bad in two ways: result is the code the batch reports for a.bin, and
    // incomplete lists what the check after the batch finds missing. The outcome's list, named,
    // puts the incomplete files first and then the reported ones. A file found both ways, as in
    // the last row, is named once. Names are relative to the download folder, so
    // D:\Download\CAR\a.bin becomes \a.bin.
    const struct {
        const char* what;
        bool format;
        int result;
        std::vector<std::string> incomplete;
        std::vector<std::string> named;
    } cases[] = {
        {.what = "bad CRC, clearing chosen",
         .format = false,
         .result = download::DL_ERR_CRC,
         .incomplete = {},
         .named = {"\\a.bin"}},
        {.what = "wrong size, format chosen",
         .format = true,
         .result = download::DL_ERR_SIZE,
         .incomplete = {},
         .named = {"\\a.bin"}},
        {.what = "and one never received",
         .format = false,
         .result = download::DL_ERR_CRC,
         .incomplete = {"\\b.bin"},
         .named = {"\\b.bin", "\\a.bin"}},
        {.what = "not on the server (the others came down)",
         .format = false,
         .result = download::DL_ERR_NOT_FOUND,
         .incomplete = {"\\a.bin"},
         .named = {"\\a.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec = Recorder{};
        MakeController();
        SelectDrive("E:\\");
        controller->SetFormatChosen(c.format);
        StartDownloading(3);
        ReportFile("D:\\Download\\CAR\\a.bin", 100, 100, c.result);
        rec.incomplete = c.incomplete;
        Event(download::DL_EVT_BATCH_DONE);
        // The No is set only now because in the format row StartDownloading has already had the
        // format question answered. Set earlier, it would decline the format and no download would
        // start.
        rec.popupAnswers = {false}; // no retry
        controller->OnTick();
        ASSERT_FALSE(rec.popups.empty());
        EXPECT_EQ(rec.popups.back(), kRetryQuestion);
        EXPECT_TRUE(rec.deleted.empty());
        EXPECT_TRUE(rec.clears.empty());
        EXPECT_TRUE(rec.formats.empty());
        EXPECT_TRUE(rec.installs.empty());
        EXPECT_EQ(rec.finishShown, 1);
        const app::UpdateOutcome outcome = app::LastUpdateOutcome();
        EXPECT_EQ(outcome.reason, app::FailureReason::kDownloadIncomplete);
        EXPECT_EQ(outcome.failedFiles, c.named);
        // The total is the three files of the run. With b.bin missing and a.bin bad the message
        // reads "2 of 3".
        EXPECT_EQ(app::ResultReportFor(outcome).message,
                  "Update failed: " + std::to_string(c.named.size()) +
                      " of 3 files missing or bad after the download.");
    }
}

// The format answer holds for one medium and the drives as they were; after a change it is asked
// again, naming the medium, and No formats nothing.
TEST_F(ControllerTest, AfterTheDrivesChangedTheFormatIsAskedAgain) {
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        rec = Recorder{};
        MakeController();
        SelectDrive("E:\\");
        StartDownloading(1);
        // The format question was asked once, at the start. Its Yes would normally hold until the
        // medium phase.
        ASSERT_EQ(rec.popups.size(), 1u);
        controller->OnDrivesChanged(); // a second card plugged in during the download
        Event(download::DL_EVT_BATCH_DONE);
        // Set after the start, so that this answer goes to the second question and not to the
        // first.
        rec.popupAnswers = {answer};
        controller->OnTick();
        ASSERT_EQ(rec.popups.size(), 2u);
        EXPECT_EQ(rec.popups[1], rec.popups[0]);
        EXPECT_EQ(rec.formats.size(), answer ? 1u : 0u);
        // Yes goes on to the format. No leaves the downloaded files in place and the state at the
        // end of the download, with the button turned into the retry.
        EXPECT_EQ(State(), answer ? CURRENT_STATE_FORMAT_START : CURRENT_STATE_DOWNLOAD_END);
        EXPECT_EQ(rec.mainText, answer ? "" : "재시도");
    }
}

// Before the run starts, a change of drives takes the medium the choice names now, and its
// records are the ones compared; once the run has started its medium stays.
TEST_F(ControllerTest, TheMediumIsTakenUntilTheRunStartsAndThenStays) {
    SelectDrive("E:\\");
    controller->PrepareUpdate();
    SelectDrive("F:\\");
    // The device number changes along with the letter, so F: is a different medium and not the old
    // one under a new name.
    rec.mediumDevice = 2;
    controller->OnDrivesChanged();
    EXPECT_EQ(rec.compared, (std::vector<std::string>{"E:\\", "F:\\"}));
    controller->SetFormatChosen(false);
    StartDownloading(1);
    // From here the run has its medium. The selection of G: and the drive change after it must
    // reach neither the comparison nor the clearing, which both stay with F:.
    SelectDrive("G:\\");
    rec.mediumDevice = 3;
    controller->OnDrivesChanged();
    Event(download::DL_EVT_BATCH_DONE);
    controller->OnTick();
    EXPECT_EQ(rec.clears, std::vector<std::string>{"F:\\"});
    EXPECT_EQ(rec.compared.back(), "F:\\");
}

// Preparing a medium that is not the chosen one any more or that holds the download folder destroys
// nothing.
TEST_F(ControllerTest, AMediumThatCannotBePreparedIsLeftAlone) {
    // One reason not to touch the medium, with the box and the outcome it must give. Capacity is
    // 16 GB in each row, so size cannot be what stops the run. finish is the number of finish
    // screens: a swapped medium ends the run there, while a download folder on the medium leaves
    // the update screen up.
    const struct {
        const char* what;
        bool format, changed, holdsFolder;
        uint64_t capacity;
        const char* popup;
        app::FailureReason reason;
        int finish;
    } cases[] = {
        {.what = "swapped before the format",
         .format = true,
         .changed = true,
         .holdsFolder = false,
         .capacity = 16ull << 30,
         .popup = "미레보|업데이트를 시작한 이동식 저장매체가 아닙니다.\n\n이동식 저장매체를 확인한 후 다시 "
                  "시도해 "
                  "주십시오.",
         .reason = app::FailureReason::kMediumChanged,
         .finish = 1},
        {.what = "swapped before the clearing",
         .format = false,
         .changed = true,
         .holdsFolder = false,
         .capacity = 16ull << 30,
         .popup = "미레보|업데이트를 시작한 이동식 저장매체가 아닙니다.\n\n이동식 저장매체를 확인한 후 다시 "
                  "시도해 "
                  "주십시오.",
         .reason = app::FailureReason::kMediumChanged,
         .finish = 1},
        {.what = "holds the download folder",
         .format = false,
         .changed = false,
         .holdsFolder = true,
         .capacity = 16ull << 30,
         .popup = "미레보|다운로드 폴더가 업데이트할 이동식 저장매체에 있습니다.\n\n다운로드 폴더를 다른 "
                  "드라이브로 "
                  "변경한 후 "
                  "다시 시도해 주십시오.",
         .reason = app::FailureReason::kDownloadFolderOnMedium,
         .finish = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec = Recorder{};
        MakeController();
        SelectDrive("E:\\");
        rec.mediumCapacity = c.capacity;
        controller->SetFormatChosen(c.format);
        StartDownloading(1);
        // Both conditions are set after the download has started, so they are met by the check
        // made just before the medium would be formatted or cleared.
        rec.sameMedium = !c.changed;
        rec.downloadFolderOnMedium = c.holdsFolder;
        Event(download::DL_EVT_BATCH_DONE);
        controller->OnTick();
        EXPECT_TRUE(rec.formats.empty());
        EXPECT_TRUE(rec.clears.empty());
        EXPECT_EQ(rec.popups.back(), c.popup);
        EXPECT_EQ(app::LastUpdateOutcome().reason, c.reason);
        EXPECT_EQ(rec.finishShown, c.finish);
    }
}

// The window closed while a box was up: the controller touches nothing more, whatever the box
// answered (here the retry question, whose "No" would otherwise go on to the medium).
TEST_F(ControllerTest, QuittingDuringAPopupEndsTheHandlerThere) {
    SelectDrive("E:\\");
    controller->SetFormatChosen(false);
    StartDownloading(1);
    ReportFile("D:\\Download\\CAR\\a.bin", 100, 100, download::DL_ERR_CRC);
    Event(download::DL_EVT_BATCH_DONE);
    // Clearing asks no question at the start, so the retry question is the first box of this run
    // and the one during which the window closes.
    rec.quitAtPopup = 1;
    rec.popupAnswers = {false};
    // A copy taken before the tick: comparing with it afterwards proves that the handler entered
    // no further state once the box returned.
    const States states = rec.states;
    controller->OnTick();
    EXPECT_EQ(rec.popups, std::vector<std::string>{kRetryQuestion});
    EXPECT_EQ(rec.states, states);
    EXPECT_TRUE(rec.clears.empty());
    EXPECT_EQ(rec.finishShown, 0);
    EXPECT_EQ(rec.fetchCalls, 1);
}

// The latest versions could not be had when the screen opened: the main button asks the server
// again, and without them the run does not start.
TEST_F(ControllerTest, WithoutTheLatestVersionsTheRunDoesNotStart) {
    rec.prepareResult = 0;
    EXPECT_EQ(controller->PrepareUpdate(), 0);
    EXPECT_EQ(controller->MainButtonClicked(), 0);
    // One attempt by the direct call and one by the click. The failed result is not kept as an
    // answer, so each click tries again.
    EXPECT_EQ(rec.prepares, 2);
    EXPECT_EQ(rec.fetchCalls, 0);
    EXPECT_EQ(rec.popups.back(),
              "Error|서버에서 최신 버전 정보를 받지 못했습니다.\n\n잠시 후에 다시 이용해 주세요.");
    rec.prepareResult = 1;
    StartDownloading(1);
    // The click inside StartDownloading makes the third attempt. It succeeds, and the same
    // controller goes on to download.
    EXPECT_EQ(rec.prepares, 3);
    EXPECT_EQ(rec.downloadStarts, 1);
}

} // namespace
} // namespace controllertest
