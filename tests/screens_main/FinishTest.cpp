// The finish screen: its kind fixed when it is created, the headline for each outcome, the
// vehicle copied at creation, the medium watch and the buttons.
#include <gtest/gtest.h>

#include "ScreensMainFixture.h"
#include "app/AppState.h"
#include "app/Shell.h"
#include "screens/finish/FinishScreen.h"
#include "screens/finish/FinishTexts.h"
#include "screens/finish/UI_FINI.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "workflow/VehicleSelection.h"

namespace {

using screens::FinishKind;
using screens::ScreenKind;
using screenstest::Opened;

// Finish() gives null once the screen is gone, and the tests use that to see that it closed.
// Click() finds buttons by position, not by id, so the coordinates below must follow the screen's
// layout.
class FinishTest : public screenstest::ScreensFixture {
  protected:
    static UI_FINI* Finish() { return screens::FinishScreenView(); }
    static void Click(int x, int y) {
        UI_MouseDown(x, y, 1);
        UI_MouseUp(x, y, 0);
    }
};

// The copy's end matters for CopiedToMedium alone: true gives the "completed" headline with 2
// lines, false the "failed" one with 1. Both PcOnly rows expect the same headline and 3 lines.
TEST(FinishTexts, HeadlineByKindAndCopyEnd) {
    const struct {
        FinishKind kind;
        bool finished;
        const char* headline;
        size_t lines;
    } cases[] = {
        {FinishKind::CopiedToMedium, true, "업데이트가 완료되었습니다.", 2},
        {FinishKind::CopiedToMedium, false, "업데이트에 실패하였습니다.", 1},
        {FinishKind::PcOnly, false, "다운로드가 완료되었습니다.", 3},
        {FinishKind::PcOnly, true, "다운로드가 완료되었습니다.", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screens::FinishHeadline(c.kind, c.finished), c.headline);
        EXPECT_EQ(screens::FinishExplanation(c.kind, c.finished).size(), c.lines);
    }
}

// No drive is selected when the screen is created, which makes it PcOnly.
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
    // Emptying the global selection shows that the screen holds its own copy of the names; a
    // screen reading the selection afresh would lose "알더".
    workflow::SetSelection({});
    Tick();
    EXPECT_EQ(app::App().selectedDrive, "E:\\");
    EXPECT_EQ(app::App().mediaModelCode, "ALDER"); // the watch read the new medium's records
    screens::ShowFinishScreen();
    EXPECT_EQ(Finish()->Kind(), FinishKind::PcOnly);
    EXPECT_EQ(Finish()->ModelName(), "알더");
}

// The drive is set directly and no card is declared, so the kind follows from selectedDrive at
// creation and not from a medium being present.
TEST_F(FinishTest, ASelectedDriveMakesItTheCopiedKind) {
    app::App().selectedDrive = "E:\\";
    screens::ShowFinishScreen();
    EXPECT_EQ(Finish()->Kind(), FinishKind::CopiedToMedium);
}

TEST_F(FinishTest, HomeGoesToTheChooserWithTwoCardsElseToTheStartScreen) {
    for (int cards : {1, 2}) {
        Declare("");
        Card('E', "one" + std::to_string(cards));
        if (cards == 2)
            Card('F', "two");
        // The list of opened screens grows with each opening, so it is emptied per round to
        // compare just this round's result.
        Opened().clear();
        screens::ShowFinishScreen();
        Click(821, 18);
        EXPECT_EQ(Finish(), nullptr);
        EXPECT_EQ(Opened(),
                  std::vector<ScreenKind>{cards == 2 ? ScreenKind::DriveChooser : ScreenKind::Main});
    }
}

// The click at x 847 minimises and the one at 873 exits. Minimising comes first, while the screen
// is still open.
TEST_F(FinishTest, ExitReportsSuccessAndMinimiseMinimises) {
    struct Report {
        int code = 0;
        std::string message;
    };
    // Static so that the hook's lambda can reach it without a capture. It is reset on the next
    // line because a static keeps its value when the test is repeated in one process.
    static Report report;
    report = {};
    // Any message box is answered with 1 at once, so the test cannot wait on a dialog.
    app::Hooks().messageBox = [](const std::string&, const std::string&, int) { return 1; };
    app::Hooks().reportResult = [](int code, const std::string& message) { report = {code, message}; };
    screens::ShowFinishScreen();
    Click(847, 18);
    EXPECT_EQ(host.minimised, 1);
    Click(873, 18);
    EXPECT_EQ(report.code, 1);
    EXPECT_EQ(report.message, "I'm ok");
}

} // namespace
