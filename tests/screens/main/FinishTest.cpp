// The finish screen: its kind fixed when it is created, the headline for each outcome, the
// vehicle copied at creation, the medium watch and the buttons.
#include <gtest/gtest.h>

#include "ScreensMainFixture.h"
#include "app/AppState.h"
#include "app/FailureTexts.h"
#include "app/ResultReport.h"
#include "app/Shell.h"
#include "app/UpdateOutcome.h"
#include "media/ChosenDrives.h"
#include "media/MediumRecordsRead.h"
#include "platform/Files.h"
#include "screens/finish/FinishScreen.h"
#include "screens/finish/FinishTexts.h"
#include "screens/finish/UI_FINI.h"
#include "tests/support/ChildProcess.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "workflow/VehicleSelection.h"

#include <atomic>
#include <set>

namespace {

using screens::FinishKind;
using screens::ScreenKind;
using screenstest::Opened;

class FinishTest : public screenstest::ScreensFixture {
  protected:
    static UI_FINI* Finish() { return screens::FinishScreenView(); }
    static void Click(int x, int y) {
        UI_MouseDown(x, y, 1);
        UI_MouseUp(x, y, 0);
    }
};

// Only a recorded success is told as one; a run without an outcome never is.
TEST(FinishTexts, KindAndHeadlineByOutcome) {
    const struct {
        app::OutcomeKind outcome;
        bool drive;
        FinishKind kind;
        const char* headline;
        size_t lines;
    } cases[] = {
        {.outcome = app::OutcomeKind::kCopied,
         .drive = true,
         .kind = FinishKind::CopiedToMedium,
         .headline = "업데이트가 완료되었습니다.",
         .lines = 2},
        {.outcome = app::OutcomeKind::kFailed,
         .drive = true,
         .kind = FinishKind::Failed,
         .headline = "업데이트에 실패하였습니다.",
         .lines = 2},
        {.outcome = app::OutcomeKind::kDownloadedOnly,
         .drive = false,
         .kind = FinishKind::PcOnly,
         .headline = "다운로드가 완료되었습니다.",
         .lines = 3},
        {.outcome = app::OutcomeKind::kNone,
         .drive = true,
         .kind = FinishKind::Failed,
         .headline = "업데이트에 실패하였습니다.",
         .lines = 1},
        {.outcome = app::OutcomeKind::kNone,
         .drive = false,
         .kind = FinishKind::PcOnly,
         .headline = "다운로드가 완료되었습니다.",
         .lines = 3},
    };
    for (const auto& c : cases) {
        app::UpdateOutcome outcome;
        outcome.kind = c.outcome;
        outcome.reason = c.outcome == app::OutcomeKind::kFailed ? app::FailureReason::kFormatFailed
                                                                : app::FailureReason::kNone;
        const FinishKind kind = screens::FinishKindOf(outcome, c.drive);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(screens::FinishHeadline(kind), c.headline);
        EXPECT_EQ(screens::FinishExplanation(kind, outcome.reason).size(), c.lines);
    }
}

// Every failure reason is told in every face, each face telling it apart from the others: the
// finish screen says what happened and what to do next, the server gets an English line with the
// counts filled in, and mirevo-cli a message with a code of its own.
TEST(FinishTexts, EveryFailureReasonIsToldInEveryFace) {
    std::set<std::string> reports, finishLines, cliCodes;
    for (const app::FailureReason reason : app::kEveryFailureReason) {
        app::UpdateOutcome outcome;
        outcome.kind = app::OutcomeKind::kFailed;
        outcome.reason = reason;
        outcome.listed = 6;
        outcome.good = 4;
        outcome.failedFiles = {"NAVI/a.dat", "NAVI/b.dat"};
        const std::vector<std::string_view> finish = screens::FinishExplanation(FinishKind::Failed, reason);
        ASSERT_EQ(finish.size(), 2u);
        EXPECT_FALSE(finish[1].empty());
        const app::ResultReport report = app::ResultReportFor(outcome);
        SCOPED_TRACE(report.message);
        EXPECT_EQ(report.code, 0);
        EXPECT_EQ(report.message.rfind("Update failed: ", 0), 0u);
        EXPECT_EQ(report.message.find('{'), std::string::npos) << "every count is filled in";
        const app::FailureTexts& texts = app::TextsFor(reason);
        EXPECT_FALSE(texts.cliLine.empty());
        EXPECT_FALSE(texts.cliCode.empty());
        EXPECT_TRUE(reports.insert(report.message).second);
        EXPECT_TRUE(finishLines.insert(std::string(finish[0])).second);
        EXPECT_TRUE(cliCodes.insert(std::string(texts.cliCode)).second);
    }
    app::UpdateOutcome counted;
    counted.kind = app::OutcomeKind::kFailed;
    counted.reason = app::FailureReason::kCopyIncomplete;
    counted.listed = 6;
    counted.good = 4;
    EXPECT_EQ(app::ResultReportFor(counted).message, "Update failed: 4 of 6 files copied to the medium.");
}

TEST(FinishTexts, FailedFilesAreCountedAndTheFirstOnesNamed) {
    EXPECT_TRUE(screens::FailedFileLines({}, 2).empty());
    EXPECT_EQ(screens::FailedFileLines({"\\NAVI\\a.dat"}, 2),
              (std::vector<std::string>{"실패한 파일: 1개", "NAVI/a.dat"}));
    EXPECT_EQ(screens::FailedFileLines({"\\a", "\\b", "\\c", "\\d"}, 2),
              (std::vector<std::string>{"실패한 파일: 4개", "a", "b  외 2개"}));
}

TEST_F(FinishTest, TheKindAndTheVehicleAreFixedWhenTheScreenIsCreated) {
    workflow::VehicleSelection selection;
    selection.modelCode = "ALDER";
    selection.modelName = "알더";
    selection.submodelCode = "STD";
    selection.submodelName = "스탠다드";
    workflow::SetSelection(selection);
    screens::ShowFinishScreen();
    ASSERT_NE(Finish(), nullptr);
    EXPECT_EQ(Finish()->Kind(), FinishKind::PcOnly);
    EXPECT_EQ(Finish()->ModelName(), "알더");
    EXPECT_EQ(Finish()->SubmodelName(), "스탠다드");

    // A medium plugged in afterwards is selected and read, but the screen stays PC-only.
    Tick();
    Card('E', "late", "ALDER.01.02.03.04.STD");
    workflow::SetSelection({});
    Tick();
    EXPECT_EQ(media::Drives().selectedDrive, "E:\\");
    EXPECT_EQ(media::RecordsRead().modelCode, "ALDER"); // the watch read the new medium's records
    screens::ShowFinishScreen();
    EXPECT_EQ(Finish()->Kind(), FinishKind::PcOnly);
    EXPECT_EQ(Finish()->ModelName(), "알더");
}

TEST_F(FinishTest, TheOutcomeOfTheRunMakesTheKind) {
    media::Drives().selectedDrive = "E:\\";
    screens::ShowFinishScreen();
    EXPECT_EQ(Finish()->Kind(), FinishKind::Failed); // no success recorded
    screens::CloseFinishScreen();
    app::UpdateOutcome copied;
    copied.kind = app::OutcomeKind::kCopied;
    app::SetUpdateOutcome(copied);
    screens::ShowFinishScreen();
    EXPECT_EQ(Finish()->Kind(), FinishKind::CopiedToMedium);
}

// After a failure the retry button takes the same vehicle back to the update screen; the medium
// stays selected.
TEST_F(FinishTest, RetryAfterAFailureOpensTheUpdateScreenAgain) {
    media::Drives().selectedDrive = "E:\\";
    app::UpdateOutcome failed;
    failed.kind = app::OutcomeKind::kFailed;
    failed.reason = app::FailureReason::kFormatFailed;
    app::SetUpdateOutcome(failed);
    screens::ShowFinishScreen();
    Opened().clear();
    Click(420, 484);
    EXPECT_EQ(Finish(), nullptr);
    EXPECT_EQ(Opened(), std::vector<ScreenKind>{ScreenKind::Update});
    EXPECT_EQ(media::Drives().selectedDrive, "E:\\");
}

TEST_F(FinishTest, HomeGoesToTheChooserWithTwoCardsElseToTheStartScreen) {
    for (int cards : {1, 2}) {
        Declare("");
        Card('E', "one" + std::to_string(cards));
        if (cards == 2)
            Card('F', "two");
        Opened().clear();
        screens::ShowFinishScreen();
        Click(821, 18);
        EXPECT_EQ(Finish(), nullptr);
        EXPECT_EQ(Opened(),
                  std::vector<ScreenKind>{cards == 2 ? ScreenKind::DriveChooser : ScreenKind::Main});
    }
}

// The exit reports what the run came to: "I'm ok" only for a success.
TEST_F(FinishTest, ExitReportsTheOutcomeAndMinimiseMinimises) {
    struct Report {
        int code = 0;
        std::string message;
    };
    static Report report;
    app::UpdateOutcome copied, pcOnly, failed;
    copied.kind = app::OutcomeKind::kCopied;
    pcOnly.kind = app::OutcomeKind::kDownloadedOnly;
    failed.kind = app::OutcomeKind::kFailed;
    failed.reason = app::FailureReason::kCopyIncomplete;
    failed.listed = 4;
    failed.good = 1;
    const struct {
        const app::UpdateOutcome& outcome;
        int code;
        const char* message;
    } cases[] = {
        {.outcome = copied, .code = 1, .message = "I'm ok"},
        {.outcome = pcOnly, .code = 1, .message = "I'm ok"},
        {.outcome = failed, .code = 0, .message = "Update failed: 1 of 4 files copied to the medium."}};
    for (const auto& c : cases) {
        report = {};
        app::ResetShellForTest();
        app::Hooks().messageBox = [](const std::string&, const std::string&, int) { return 1; };
        app::Hooks().reportResult = [](int code, const std::string& message) { report = {code, message}; };
        app::SetUpdateOutcome(c.outcome);
        screens::ShowFinishScreen();
        Click(847, 18);
        Click(873, 18);
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(report.message, c.message);
        UI_CloseAll();
        UI_CollectDestroyed();
    }
    EXPECT_EQ(host.minimised, 3);
}

// Safe removal after a good update, on declared volumes: the eject runs on a worker while the
// screen ticks; a removed card is gone for every program, a card with an open file stays and the
// screen names the process; a card that is no longer there says so. The button stays for another
// try after a failure and goes once the card is removed.
TEST_F(FinishTest, SafeRemovalOutcomesOnDeclaredVolumes) {
    const std::string card = Card('E', "card");
    const std::string busy = Card('F', "busy");
    testsupport::ChildProcesses children;
    const pid_t holder = children.Start({"/bin/sleep", "600"}, busy + "/open.log");
    const struct {
        const char* root;
        platform::EjectStatus status;
        const char* line; // a part of what the screen says
        bool stillThere;
    } cases[] = {
        {.root = "E:\\",
         .status = platform::EjectStatus::kDone,
         .line = "이동식 저장매체를 안전하게 제거할 수 있습니다.",
         .stillThere = false},
        {.root = "F:\\",
         .status = platform::EjectStatus::kBusy,
         .line = "사용 중인 프로그램: sleep (PID ",
         .stillThere = true},
        {.root = "Q:\\",
         .status = platform::EjectStatus::kNotFound,
         .line = "선택된 드라이브를 찾을 수 없습니다.",
         .stillThere = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        app::UpdateOutcome copied;
        copied.kind = app::OutcomeKind::kCopied;
        copied.mediumRoot = c.root;
        app::SetUpdateOutcome(copied);
        screens::ShowFinishScreen();
        Click(420, 484);
        ASSERT_TRUE(
            TickUntil([] { return Finish()->Removal().Current() == screens::SafeRemoval::State::kEnded; }));
        EXPECT_EQ(Finish()->Removal().Outcome().status, c.status) << Finish()->Removal().Outcome().detail;
        const std::vector<std::string> lines =
            screens::SafeRemovalLines(Finish()->Removal().Current(), Finish()->Removal().Outcome());
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(platform::PathExists(c.root), c.stillThere);
        const UIBTN* removal = Finish()->Actions().ItemById(UI_FINI::kSafeRemovalId);
        ASSERT_NE(removal, nullptr);
        EXPECT_EQ(removal->IsVisible(), c.status != platform::EjectStatus::kDone);
        screens::CloseFinishScreen();
        UI_CollectDestroyed();
    }
    EXPECT_GT(holder, 0);
}

// While the card is being removed the done button waits; afterwards it ends the program with the
// run's report and without the exit question (pressing it is the answer).
TEST_F(FinishTest, DoneWaitsForTheRemovalThenEndsWithTheReport) {
    static std::atomic<bool> release{false};
    release = false;
    screens::SetEjectorForTest([](char) {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::EjectOutcome done;
        done.status = platform::EjectStatus::kDone;
        return done;
    });
    static int reports = 0, questions = 0;
    reports = questions = 0;
    app::ResetShellForTest();
    app::Hooks().messageBox = [](const std::string&, const std::string&, int) { return ++questions, 1; };
    app::Hooks().reportResult = [](int code, const std::string& message) {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(message, "I'm ok");
        ++reports;
    };
    app::UpdateOutcome copied;
    copied.kind = app::OutcomeKind::kCopied;
    copied.mediumRoot = "E:\\";
    app::SetUpdateOutcome(copied);
    screens::ShowFinishScreen();
    Click(420, 484); // 안전하게 제거
    Tick();
    EXPECT_EQ(Finish()->Removal().Current(), screens::SafeRemoval::State::kRunning);
    Click(615, 484); // 완료, not yet
    EXPECT_EQ(reports, 0);
    release = true;
    ASSERT_TRUE(TickUntil([] { return Finish()->Removal().Removed(); }));
    Click(615, 484);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(questions, 0);
    screens::SetEjectorForTest(nullptr);
}

} // namespace
