// The start screen's tick sequence: the catalogue fetch under the wait popup, the medium's
// record taking it on by itself, the five-second rule with the SD message, and the server failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ScreensMainFixture.h"
#include "app/AppState.h"
#include "media/ChosenDrives.h"
#include "screens/main/MainScreen.h"
#include "screens/main/UI_MAIN.h"
#include "screens/wait/DLG_WAIT_PROGRESS.h"
#include "screens/wait/WaitPopup.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "workflow/CatalogueLoader.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"

namespace {

using screens::ScreenKind;
using screenstest::HookLog;
using screenstest::Opened;

class MainScreenTest : public screenstest::ScreensFixture {
  protected:
    static UI_MAIN* Main() { return screens::MainScreenView(); }

    // Shows the screen and runs its first ticks until the fetch worker is gone.
    void ShowAndFetch() {
        screens::ShowMainScreen();
        ASSERT_NE(Main(), nullptr);
        ASSERT_EQ(UI_GetCurrent(), Main());
        Tick();
        ASSERT_TRUE(screens::IsWaitPopupOpen());
        ASSERT_TRUE(Main()->Fetching());
        ASSERT_TRUE(TickUntil([] { return Main() == nullptr || !Main()->Fetching(); }));
        ASSERT_NE(Main(), nullptr);
        EXPECT_FALSE(screens::IsWaitPopupOpen());
        EXPECT_EQ(UI_GetCurrent(), Main());
    }
};

struct MediumCase {
    const char* record;
    ScreenKind next;
    const char* selectedModel;
};

TEST_F(MainScreenTest, AMediumWithARecordTakesTheScreenOnWithoutTheStartButton) {
    const MediumCase cases[] = {
        {.record = "ALDER.01.02.03.04.STD",
         .next = ScreenKind::Update,
         .selectedModel = "ALDER"}, // a catalogue vehicle
        {.record = "OAK.01.02.03.04.STD",
         .next = ScreenKind::VehicleSelect,
         .selectedModel = ""}, // an unknown model
        {.record = "BIRCH.01.02.03.04.STD",
         .next = ScreenKind::VehicleSelect,
         .selectedModel = ""}, // a known model, unknown submodel
    };
    for (const MediumCase& c : cases) {
        SCOPED_TRACE(c.record);
        Declare("");
        Card('E', std::string("card-") + c.record, c.record);
        Opened().clear();
        workflow::SetSelection({});
        screenstest::FillFakeCatalogue(); // a catalogue left from before is fetched again
        ShowAndFetch();
        EXPECT_EQ(screenstest::Fetches().exchange(0), 1);
        EXPECT_EQ(Main()->DriveResult(), 1); // the scan ran once while the fetch was under way
        Tick();
        EXPECT_EQ(Main(), nullptr);
        EXPECT_EQ(Opened(), std::vector<ScreenKind>{c.next});
        // The selection screen then follows the medium's codes.
        EXPECT_EQ(screens::TakeLeftMainFromMedium(), c.next == ScreenKind::VehicleSelect);
        EXPECT_EQ(workflow::CurrentSelection().modelCode, c.selectedModel);
        EXPECT_EQ(media::Drives().selectedDrive, "E:\\");
        EXPECT_TRUE(HookLog().popups.empty());
    }
}

TEST_F(MainScreenTest, WithoutAMediumTheStartButtonComesAfterFiveSecondsAndTheSdMessageOnce) {
    ShowAndFetch();
    Tick(); // the five seconds start
    int ticks = 1;
    while (!Main()->BodyShown() && ticks < 100) {
        UI_Paint(); // the animation runs while the screen waits
        Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 22); // 5 s of 250 ms ticks have passed
    EXPECT_TRUE(Main()->Settled());
    EXPECT_TRUE(HookLog().popups.empty());
    const int frame = Main()->Frame();
    for (int i = 0; i < 10; ++i) {
        UI_Paint();
        Tick();
    }
    EXPECT_EQ(Main()->Frame(), frame); // a settled screen stops its animation
    ASSERT_EQ(HookLog().popups.size(), 1u);
    EXPECT_EQ(HookLog().popups[0], "미레보|SD 카드가 인식되지 않았습니다.\n\nPC 다운로드만 가능합니다.");
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(media::Drives().selectedDrive, "");

    // The start button goes on to the vehicle selection.
    ASSERT_EQ(UI_MouseDown(450, 420, 1), 1);
    ASSERT_EQ(UI_MouseUp(450, 420, 0), 1);
    EXPECT_EQ(Main(), nullptr);
    EXPECT_EQ(Opened(), std::vector<ScreenKind>{ScreenKind::VehicleSelect});
    EXPECT_FALSE(screens::TakeLeftMainFromMedium()); // the user's choice, not the medium's
}

TEST_F(MainScreenTest, AMediumWithoutARecordKeepsTheScreenAndItsDrive) {
    Card('E', "blank");
    ShowAndFetch();
    for (int i = 0; i < 30; ++i)
        Tick();
    ASSERT_NE(Main(), nullptr);
    EXPECT_TRUE(Main()->BodyShown());
    EXPECT_TRUE(HookLog().popups.empty()); // the medium is there: no SD message
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(media::Drives().selectedDrive, "E:\\");
}

TEST_F(MainScreenTest, TheStartButtonIsNotThereBeforeFiveSeconds) {
    ShowAndFetch();
    Tick();
    EXPECT_EQ(UI_MouseDown(450, 420, 1), 0);
    UI_MouseUp(450, 420, 0);
    EXPECT_TRUE(Opened().empty());
    ASSERT_NE(Main(), nullptr);
}

std::atomic<bool> g_serverBack{false};

// A loader that reports its retry and ends with nothing once the server is "back" (answered).
void FetchThatFails(workflow::WorkerThread::Context& worker) {
    screenstest::Fetches().fetch_add(1);
    worker.SetProgress(workflow::kLoaderRetrying);
    while (!g_serverBack.load() && !worker.StopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(MainScreenTest, AnUnreachableServerShowsTheRetryTextThenOffersToTryAgainOrEnd) {
    const std::string box = "미레보|서버 연결이 원활치 않습니다.\n\n잠시후 다시 시도해 주십시오.";
    struct Case {
        bool retry;
        int fetches; // after the answer and ten more ticks
        int programEnds;
    } cases[] = {{.retry = false, .fetches = 1, .programEnds = 1},
                 {.retry = true, .fetches = 2, .programEnds = 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retry ? "다시 시도" : "종료");
        HookLog() = {};
        HookLog().retryAnswer = c.retry;
        screenstest::Fetches().store(0);
        g_serverBack = false;
        screens::MainHooks().fetchCatalogue = FetchThatFails;
        screens::ShowMainScreen();
        Tick();
        ASSERT_TRUE(screens::IsWaitPopupOpen());
        EXPECT_EQ(screens::WaitPopupView()->Line1(), "서버에서 차량 정보를 받고 있습니다.");
        EXPECT_TRUE(screens::WaitPopupView()->HasQuit()); // the user may walk away from a stalled server
        ASSERT_TRUE(
            TickUntil([] { return screens::WaitPopupView()->Line2() == "서버 연결을 재시도 중입니다."; }));
        EXPECT_TRUE(HookLog().retryQuestions.empty());

        g_serverBack = true; // the loader gives up with an empty catalogue
        ASSERT_TRUE(TickUntil([] { return !HookLog().retryQuestions.empty(); }));
        EXPECT_EQ(HookLog().retryQuestions, std::vector<std::string>{box});
        EXPECT_EQ(HookLog().programEnds, c.programEnds);
        g_serverBack = false; // a second attempt keeps waiting
        for (int i = 0; i < 10; ++i)
            Tick();
        // The second fetch counts itself on its own thread.
        EXPECT_TRUE(TickUntil([&c] { return screenstest::Fetches().load() == c.fetches; }));
        EXPECT_EQ(HookLog().retryQuestions.size(), 1u);
        EXPECT_EQ(screens::IsWaitPopupOpen(), c.retry); // fetching again under the popup
        g_serverBack = true;
        screens::CloseWaitPopup();
        screens::CloseMainScreen();
        UI_CollectDestroyed();
    }
}

TEST_F(MainScreenTest, TheCatalogueWaitsForTheVersionCheckOfTheStart) {
    app::App().startCheckPending.store(1);
    screens::ShowMainScreen();
    for (int i = 0; i < 8; ++i)
        Tick();
    ASSERT_TRUE(screens::IsWaitPopupOpen());
    EXPECT_EQ(screens::WaitPopupView()->Line1(), "프로그램 버전을 확인하고 있습니다.");
    EXPECT_TRUE(screens::WaitPopupView()->HasQuit());
    EXPECT_EQ(screenstest::Fetches().load(), 0);
    EXPECT_EQ(Main()->DriveResult(), -1);

    app::App().startCheckPending.store(0); // the check let the program go on
    Tick();
    EXPECT_EQ(screens::WaitPopupView()->Line1(), "서버에서 차량 정보를 받고 있습니다.");
    ASSERT_TRUE(TickUntil([] { return !Main()->Fetching(); }));
    EXPECT_EQ(screenstest::Fetches().load(), 1);
    EXPECT_FALSE(screens::IsWaitPopupOpen());
}

TEST_F(MainScreenTest, LeavingTheScreenStopsARunningFetch) {
    screens::MainHooks().fetchCatalogue = [](workflow::WorkerThread::Context& worker) {
        while (!worker.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    screens::ShowMainScreen();
    Tick();
    ASSERT_TRUE(Main()->Fetching());
    screens::CloseWaitPopup();
    screens::CloseMainScreen();
    UI_CollectDestroyed(); // the worker is asked to stop and joined
    EXPECT_EQ(Main(), nullptr);
}

} // namespace
