// The selection screen on a fixture machine: opening from the main screen and again from the
// update screen, the buttons, the wheel, and a medium that arrives or goes while it is open.
#include <gtest/gtest.h>

#include "CarSelectFixture.h"
#include "screens/select/VehicleSelectScreen.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"
#include "uikit/views/UiViewInput.h"

namespace {

using screens::DLG_CAR_SELECT;
using screens::ScreenKind;
using selecttest::CarSelectTest;
using selecttest::Shown;

// PressRow takes one of these to tell which of the two lists the row belongs to.
constexpr int kModelList = 371, kSubmodelList = 607;
// The whole entry expected in popups, with a bar between its two parts.
const char* const kChoosePopup = "미레보|차종/모델을 선택해주세요.";

// With fromMain the medium's code picks the starting row, without it the current selection does.
// The cast gives null when the current view is another one, so each test asserts the pointer
// before using it.
DLG_CAR_SELECT* Open(bool fromMain) {
    screens::OpenVehicleSelect(fromMain);
    return dynamic_cast<DLG_CAR_SELECT*>(UI_GetCurrent());
}

TEST_F(CarSelectTest, FromTheMainScreenTheMediumsModelIsSelectedWithItsLastSubmodel) {
    CardWithRecord("BIRCH.1.2.3.4.B1");
    SetMedium("BIRCH", "1.2.3.4");
    DLG_CAR_SELECT* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(UI_GetRoot(), screen);
    EXPECT_EQ(screen->ModelList().ItemCount(), 5);
    // A row's text is the model's name followed by its code in brackets.
    EXPECT_EQ(screen->ModelList().ItemText(2), "중형 트럭 (BIRCH)");
    EXPECT_EQ(screen->ModelList().Current(), 2);
    // BIRCH has one submodel, so the last one is row 0.
    EXPECT_EQ(screen->SubmodelList().Current(), 0);
    EXPECT_TRUE(screen->Lists().RecordValid());
}

TEST_F(CarSelectTest, BackFromTheUpdateScreenSelectsTheCurrentChoiceAgain) {
    const auto rows = selecttest::SampleCatalogue();
    // The second of ALDER's three submodels. Selecting the last by default would give row 2, so
    // row 1 below can only come from the selection.
    workflow::SetSelection(workflow::SelectionFromRows(rows[0], rows[0].submodels[1]));
    CardWithRecord("BIRCH.1.2.3.4.B1");
    SetMedium("BIRCH", "1.2.3.4"); // the medium's code counts only when coming from the main screen
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ModelList().Current(), 0);
    EXPECT_EQ(screen->SubmodelList().Current(), 1); // the chosen one, not the last
    // The record flag does not hang on the selected row: the medium is BIRCH, the row is ALDER,
    // and the flag is still set.
    EXPECT_TRUE(screen->Lists().RecordValid());
}

// The mark is set once and the first opening uses it up. Without that, a later return from the
// update screen would again select by the medium instead of by the user's choice.
TEST_F(CarSelectTest, TheRegisteredOpenerTakesTheCameFromMainMarkOnce) {
    screens::RegisterVehicleSelect();
    screens::SetLeftMainFromMedium();
    screens::ShowScreen(ScreenKind::VehicleSelect);
    auto* first = dynamic_cast<DLG_CAR_SELECT*>(UI_GetCurrent());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->CameFromMain());
    // The first screen has to go before the next one opens; the pointer is not used after this.
    UI_Close(first);
    screens::ShowScreen(ScreenKind::VehicleSelect);
    auto* second = dynamic_cast<DLG_CAR_SELECT*>(UI_GetCurrent());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->CameFromMain());
}

// Next needs a row in both lists. The two clicks cover the ways to lack a submodel: no model
// selected, and a model whose submodel list is empty. The popup's answer is prepared before the
// click that brings it up.
TEST_F(CarSelectTest, NextWithoutSubmodelShowsThePopupAndStays) {
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    AnswerPopup();
    screen->Buttons().ClickById(DLG_CAR_SELECT::kNextId); // nothing selected at all
    PressRow(*screen, kModelList, 4);                     // a model without submodels
    EXPECT_EQ(screen->ModelList().Current(), 4);
    EXPECT_EQ(screen->SubmodelList().ItemCount(), 0);
    AnswerPopup();
    screen->Buttons().ClickById(DLG_CAR_SELECT::kNextId);
    EXPECT_EQ(popups, (std::vector<std::string>{kChoosePopup, kChoosePopup}));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(UI_GetCurrent(), screen);
    // A refused Next writes nothing, so the selection is as empty as it was before the clicks.
    EXPECT_TRUE(workflow::CurrentSelection().IsEmpty());
}

TEST_F(CarSelectTest, NextWithBothRowsSelectsTheVehicleAndShowsTheUpdateScreen) {
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    PressRow(*screen, kModelList, 0);
    EXPECT_EQ(screen->SubmodelList().Current(), 2); // the last submodel
    // Row 1 differs from the default row 2, so the next press on the model shows whether the
    // submodel list was filled anew: that would jump back to 2.
    PressRow(*screen, kSubmodelList, 1);
    EXPECT_EQ(screen->Lists().SubmodelRow(), 1);
    PressRow(*screen, kModelList, 0); // the same model again: the submodel stays
    EXPECT_EQ(screen->SubmodelList().Current(), 1);
    screen->Buttons().ClickById(DLG_CAR_SELECT::kNextId);
    EXPECT_EQ(Shown(), std::vector<ScreenKind>{ScreenKind::Update});
    // Only the pointer's value is compared; the screen has been closed by the click.
    EXPECT_NE(UI_GetCurrent(), screen);
    EXPECT_EQ(UI_GetRoot(), nullptr); // closed: the next screen becomes the root
    const workflow::VehicleSelection chosen = workflow::CurrentSelection();
    EXPECT_EQ(chosen.modelCode, "ALDER");
    EXPECT_EQ(chosen.submodelCode, "WING");
    EXPECT_EQ(chosen.submodelName, "ALDER 윙바디");
    // Next also leaves a start time for the update among the shared facts.
    EXPECT_FALSE(service::Facts().updateStartTime.empty());
    EXPECT_TRUE(popups.empty());
}

TEST_F(CarSelectTest, BackAndHomeGoHome) {
    for (int id : {DLG_CAR_SELECT::kBackId, DLG_CAR_SELECT::kHomeId}) {
        SCOPED_TRACE(id);
        // Both rounds share one list of shown screens. Without the clearing, the second round
        // would find Main twice.
        Shown().clear();
        DLG_CAR_SELECT* screen = Open(false);
        ASSERT_NE(screen, nullptr);
        screen->Buttons().ClickById(id);
        EXPECT_EQ(Shown(), std::vector<ScreenKind>{ScreenKind::Main});
        EXPECT_EQ(UI_GetRoot(), nullptr);
        // The closed screen is destroyed here, so the next round opens its own with nothing left
        // of this one.
        UI_CollectDestroyed();
    }
}

// Closing goes through the hooks: one question, then the session is closed with the current token
// and the program quits. The result hook is set only to show that it stays unused.
TEST_F(CarSelectTest, CloseAsksAndReportsTheCancelWithTheToken) {
    service::SetAccessToken("tok-1");
    std::vector<std::string> asked, closedSessions;
    int reported = 0;
    app::Hooks().messageBox = [&](const std::string& text, const std::string&, int) {
        asked.push_back(text);
        // The user's answer; with 1 the close goes ahead.
        return 1;
    };
    app::Hooks().reportResult = [&](int, const std::string&) { ++reported; };
    app::Hooks().closeSession = [&](const std::string& token) { closedSessions.push_back(token); };
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    screen->Buttons().ClickById(DLG_CAR_SELECT::kCloseId);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(reported, 0); // code −1: nothing is reported
    EXPECT_EQ(closedSessions, std::vector<std::string>{"tok-1"});
    EXPECT_TRUE(app::IsQuitting());
    // The token is kept outside the screen, so it is put back for the tests that follow.
    service::SetAccessToken("");
}

TEST_F(CarSelectTest, MinimiseMinimisesAndMarksThatTheUserActed) {
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->UserActed());
    // The tests use this button as the simplest action that marks the user as having acted without
    // touching a row.
    screen->Buttons().ClickById(DLG_CAR_SELECT::kMinimiseId);
    EXPECT_EQ(host.minimised, 1);
    EXPECT_TRUE(screen->UserActed());
    EXPECT_EQ(UI_GetCurrent(), screen);
}

// The wheel moves the submodel row when there are submodels and the model row otherwise. From row
// 2, one step up gives 1, and two steps down give 2 and then 2 again.
TEST_F(CarSelectTest, TheWheelMovesTheShownRows) {
    SetMedium("ALDER", "1.0");
    DLG_CAR_SELECT* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->SubmodelList().Current(), 2);
    UI_MouseWheel(+1, 700, 300); // away from the user: up
    EXPECT_EQ(screen->SubmodelList().Current(), 1);
    UI_MouseWheel(-1, 700, 300);
    UI_MouseWheel(-1, 700, 300); // never past the end
    EXPECT_EQ(screen->SubmodelList().Current(), 2);
    // The row kept beside the list follows the wheel as it follows a press.
    EXPECT_EQ(screen->Lists().SubmodelRow(), 2);
    PressRow(*screen, kModelList, 4); // no submodels: the wheel moves the model
    UI_MouseWheel(+1, 450, 300);
    // Up from row 4 is row 3, the model without a code. Its submodel list is filled as after a
    // press, with the single entry selected.
    EXPECT_EQ(screen->ModelList().Current(), 3);
    EXPECT_EQ(screen->SubmodelList().ItemCount(), 1);
    EXPECT_EQ(screen->SubmodelList().Current(), 0);
}

TEST_F(CarSelectTest, AMediumArrivingIsReadAndItsModelSelected) {
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ModelList().Current(), -1);
    screen->OnTick(); // still no medium
    EXPECT_EQ(screen->ModelList().Current(), -1);
    // Only the card changes here. The model's code is not set by the test, so the tick has to take
    // BIRCH from the record itself.
    CardWithRecord("BIRCH.7.0.1.2.B1");
    screen->OnTick();
    // The screen was opened with false; the arriving medium turns the mark on, and the rows are
    // then chosen as on an opening from the main screen.
    EXPECT_TRUE(screen->CameFromMain());
    EXPECT_EQ(screen->ModelList().Current(), 2);
    EXPECT_EQ(screen->SubmodelList().Current(), 0);
    EXPECT_TRUE(screen->Lists().RecordValid());
}

TEST_F(CarSelectTest, AfterTheUserActedAnArrivingMediumIsComparedWithTheSelection) {
    const auto rows = selecttest::SampleCatalogue();
    DLG_CAR_SELECT* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    // Set after the opening, which would otherwise have selected these rows already. ALDER in the
    // list can then only come from the tick.
    workflow::SetSelection(workflow::SelectionFromRows(rows[0], rows[0].submodels[0]));
    screen->Buttons().ClickById(DLG_CAR_SELECT::kMinimiseId);
    CardWithRecord("BIRCH.7.0.1.2.B1");
    screen->OnTick();
    EXPECT_EQ(screen->ModelList().Current(), 0);    // ALDER, the selection's model
    // The selection names submodel 0, yet row 2 is taken: this path looks up the model alone,
    // unlike an opening from the update screen, which brings back the chosen submodel.
    EXPECT_EQ(screen->SubmodelList().Current(), 2); // its last submodel
    EXPECT_TRUE(screen->Lists().RecordValid());     // the medium has a firmware version
}

TEST_F(CarSelectTest, AMediumGoingClearsTheFlagAndTheCameFromMainMark) {
    CardWithRecord("ALDER.1.2.3.4.STD");
    SetMedium("ALDER", "1.2.3.4");
    DLG_CAR_SELECT* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->Lists().RecordValid());
    screen->OnTick(); // the medium stays: nothing changes
    EXPECT_TRUE(screen->Lists().RecordValid());
    // No drive is declared any more, which the next tick takes as the medium having gone.
    Declare("");
    screen->OnTick();
    EXPECT_FALSE(screen->Lists().RecordValid());
    EXPECT_FALSE(screen->CameFromMain());
    // Only the two marks are dropped. Clearing the rows as well would lose the user's choice
    // whenever the medium is pulled out.
    EXPECT_EQ(screen->ModelList().Current(), 0); // the rows stay as they were
    EXPECT_EQ(screen->SubmodelList().Current(), 2);
}

} // namespace
