// The four views drawn with the built skin pack and font, kept as /tmp/<screen>.png for a look,
// with a few pixel checks that the parts landed where they belong.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ScreensMainFixture.h"
#include "app/UpdateOutcome.h"
#include "images/PngWriter.h"
#include "screens/CommonSkin.h"
#include "screens/chooser/DriveChooser.h"
#include "screens/chooser/UI_SPLASH.h"
#include "screens/finish/FinishScreen.h"
#include "screens/finish/UI_FINI.h"
#include "screens/main/MainScreen.h"
#include "screens/main/UI_MAIN.h"
#include "screens/wait/DLG_WAIT_PROGRESS.h"
#include "screens/wait/WaitPopup.h"
#include "service/UpdateFacts.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/ScreenPixels.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "workflow/VehicleSelection.h"

using testsupport::Pixel;

namespace {

// Fixture for tests that look at drawn pixels. The asserts in SetUp are fatal, so gtest skips a
// test's body when the skin or font did not load, while TearDown still runs.
class RenderTest : public screenstest::ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(m_skin.packed) << "build mirevo_skin first";
        ASSERT_TRUE(m_skin.font);
        ASSERT_TRUE(m_skin.skinned);
    }
    void TearDown() override {
        UI_CloseAll(); // the views give their images back before the skin goes
        ScreensFixture::TearDown();
    }
    // Paints first and writes the file after, so a Busy call that follows reads the same freshly
    // painted buffer as the picture on disk. A failed write ends only this helper; the test goes
    // on with its pixel checks.
    static void Save(const std::string& name) {
        UI_Paint();
        ASSERT_TRUE(WritePngFile("/tmp/" + name + ".png", Screen_Pixels(), Screen_Width(), Screen_Height(),
                                 Screen_Stride(), PngPixels::kBgr));
    }
    // Pixels in the rectangle that differ from the colour at its top-left corner.
    static int Busy(const XRECT& r) {
        const uint32_t ground = Pixel(r.left, r.top);
        int busy = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                busy += Pixel(x, y) != ground;
        return busy;
    }
    static UI_MAIN* Main() { return screens::MainScreenView(); }
    // The Tick before the wait matters: TickUntil tests its condition before ticking, so it would
    // return at once if Fetching() were still false because no fetch had begun. Running out of
    // ticks ends only this helper, with the failure recorded.
    void MainAfterFetch() {
        screens::ShowMainScreen();
        Tick();
        ASSERT_TRUE(TickUntil([] { return !Main()->Fetching(); }));
        Tick();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the views
    // that use its images.
    testsupport::BuiltSkin m_skin;
};

TEST_F(RenderTest, MainScreenWaitingThenWithTheStartButton) {
    MainAfterFetch();
    Save("ui_main");
    const XRECT startButton{325, 397, 577, 459};
    // The background here may have detail of its own, so the button is proved by growth of more
    // than 500 over this count, out of 252 * 62 = 15624 pixels.
    const int before = Busy(startButton);
    EXPECT_GT(Busy(XRECT{178, 223, 228, 273}), 50); // the animation frame
    while (!Main()->BodyShown())
        Tick();
    Save("ui_main_start");
    EXPECT_GT(Busy(startButton), before + 500);
}

TEST_F(RenderTest, WaitPopupOverTheMainScreen) {
    // Takes the place of the fixture's quick fetch and must be set before the screen is shown. It
    // runs until a stop is requested, so the fetch cannot finish and take the popup away while its
    // pixels are compared.
    screens::MainHooks().fetchCatalogue = [](workflow::WorkerThread::Context& worker) {
        while (!worker.StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    screens::ShowMainScreen();
    Tick();
    ASSERT_TRUE(screens::IsWaitPopupOpen());
    screens::SetWaitTexts("서버에서 차량 정보를 받고 있습니다.", "서버 연결을 재시도 중입니다.");
    Save("ui_main_wait");
    DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
    const int left = popup->ImageLeft(), top = popup->ImageTop(), right = left + popup->ImageWidth();
    // With 440 pixels of width, the margins of 20 on both sides leave text bands 400 pixels wide.
    EXPECT_EQ(popup->ImageWidth(), 440);
    EXPECT_GT(Busy(XRECT{left + 20, top + 38, right - 20, top + 60}), 200);  // line 1
    EXPECT_GT(Busy(XRECT{left + 20, top + 80, right - 20, top + 110}), 200); // line 2

    // A new text is drawn at once, without waiting for the next paint.
    const XRECT band{left + 20, top + 80, right - 20, top + 110};
    std::vector<uint32_t> before;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            before.push_back(Pixel(x, y));
    screens::SetWaitTexts("서버에서 차량 정보를 받고 있습니다.");
    int changed = 0;
    // Walks the snapshot in the order it was filled, row by row: 400 * 30 = 12000 entries.
    size_t i = 0;
    for (int y = band.top; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            changed += Pixel(x, y) != before[i++];
    EXPECT_GT(changed, 200);
    screens::CloseWaitPopup();
}

TEST_F(RenderTest, ChooserWithTheListOpen) {
    Card('E', "first");
    // An empty firmware line makes Card skip the record file, so neither card has one.
    Card('F', "second", "");
    screens::ShowDriveChooser();
    UI_SPLASH* chooser = screens::DriveChooserView();
    chooser->SetListOpen(true);
    Save("ui_splash");
    const XRECT list = chooser->ListRect();
    EXPECT_GT(Busy(XRECT{list.left + 2, list.top + 1, list.left + 200, list.top + 49}), 200); // two rows
    EXPECT_GT(Busy(chooser->OkRect()), 200);
}

TEST_F(RenderTest, FinishScreenInItsThreeKinds) {
    // Selection, facts and outcome are global and outlast the screen; ScreensFixture::TearDown
    // clears all three.
    workflow::VehicleSelection selection;
    selection.modelName = "알더";
    selection.submodelName = "스탠다드";
    workflow::SetSelection(selection);
    service::Facts().latest.app = "ALDER.01.02.03.04.STD";
    service::Facts().latest.map = "2026.11";
    app::UpdateOutcome copied, pcOnly, failed;
    copied.kind = app::OutcomeKind::kCopied;
    pcOnly.kind = app::OutcomeKind::kDownloadedOnly;
    failed.kind = app::OutcomeKind::kFailed;
    failed.reason = app::FailureReason::kCopyIncomplete;
    failed.failedFiles = {"\\NAVI\\ZQ\\DATA\\KOR\\road one.dat", "\\APP\\app.bin",
                          "\\NAVI\\ZQ\\DATA\\KOR\\very\\deep\\folders\\of\\a\\long\\path\\map.dat"};
    // The outcomes are held by reference, so the three locals above must live as long as this
    // table.
    const struct {
        const char* file;
        const app::UpdateOutcome& outcome;
        int headlineTop;
        bool firstButton; // the retry after a failure, the safe removal after a success
    } kinds[] = {{.file = "ui_fini_copied", .outcome = copied, .headlineTop = 322, .firstButton = true},
                 {.file = "ui_fini_failed", .outcome = failed, .headlineTop = 322, .firstButton = true},
                 {.file = "ui_fini_pconly", .outcome = pcOnly, .headlineTop = 312, .firstButton = false}};
    for (const auto& k : kinds) {
        app::SetUpdateOutcome(k.outcome);
        screens::ShowFinishScreen();
        Save(k.file);
        EXPECT_GT(Busy(XRECT{130, k.headlineTop, 430, k.headlineTop + 20}), 100) << k.file;
        EXPECT_GT(Busy(XRECT{190, 230, 330, 250}), 30) << k.file; // the model name
        // Comparing the test with the flag checks both ways: more than 2000 of the 212 * 52 =
        // 11024 pixels when the button is due, no more than that when it is not.
        EXPECT_EQ(Busy(XRECT{316, 458, 528, 510}) > 2000, k.firstButton) << k.file;
        EXPECT_GT(Busy(XRECT{540, 458, 690, 510}), 2000) << k.file; // done
        if (k.outcome.Failed()) {
            EXPECT_GT(Busy(XRECT{130, 404, 470, 456}), 100) << k.file; // the files that failed
        }
        // Each round closes and collects its view, so the next outcome is shown by a newly opened
        // screen.
        screens::CloseFinishScreen();
        UI_CollectDestroyed();
    }
}

// The safe removal's states under a good update: asked for, running (the buttons wait), a card
// kept busy by a process, removed (its button gone).
TEST_F(RenderTest, FinishScreenSafeRemoval) {
    // Steers the fake ejector: 0 holds it, 1 lets it answer busy, 2 done. Static storage lets the
    // lambda use it without a capture; atomic because the ejector must run off the test thread, as
    // it waits for a store the test makes later.
    static std::atomic<int> stage{0};
    screens::SetEjectorForTest([](char) {
        while (stage.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform::EjectOutcome outcome;
        outcome.status = stage.load() == 1 ? platform::EjectStatus::kBusy : platform::EjectStatus::kDone;
        outcome.holders = "sleep (PID 4242), bash (PID 17)";
        return outcome;
    });
    app::UpdateOutcome copied;
    copied.kind = app::OutcomeKind::kCopied;
    copied.mediumRoot = "E:\\";
    app::SetUpdateOutcome(copied);
    screens::ShowFinishScreen();
    UI_FINI* finish = screens::FinishScreenView();
    const XRECT status{130, 400, 700, 456};
    const int asked = Busy(status);
    // The static keeps its 2 from an earlier run in the same process, so it goes back to 0 before
    // the click starts the ejector.
    stage = 0;
    UI_MouseDown(420, 484, 1);
    UI_MouseUp(420, 484, 0);
    Tick();
    Save("ui_fini_removing");
    EXPECT_GT(Busy(status), 100);
    for (const int outcome : {1, 2}) {
        stage = outcome;
        // The condition is tested before the first tick, so the second round counts on the
        // repeated click having left kEnded already.
        ASSERT_TRUE(
            TickUntil([&] { return finish->Removal().Current() == screens::SafeRemoval::State::kEnded; }));
        Save(outcome == 1 ? "ui_fini_removal_busy" : "ui_fini_removed");
        EXPECT_GT(Busy(status), asked + 100);                            // more lines than the request
        EXPECT_EQ(Busy(XRECT{316, 458, 528, 510}) > 2000, outcome == 1); // the button, for another try
        if (outcome == 1) {
            // Must come before the click: a new ejector run that still saw 1 would answer busy
            // again at once.
            stage = 0;
            UI_MouseDown(420, 484, 1);
            UI_MouseUp(420, 484, 0);
            Tick();
        }
    }
    screens::SetEjectorForTest(nullptr);
    screens::CloseFinishScreen();
    UI_CollectDestroyed();
}

} // namespace
