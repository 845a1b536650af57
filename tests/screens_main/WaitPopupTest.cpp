// The wait popup: one at a time, texts kept or replaced, the current-view role given back, and
// the screen underneath still ticking.
#include <gtest/gtest.h>

#include "ScreensMainFixture.h"
#include "screens/ScreenNavigation.h"
#include "screens/wait/DLG_WAIT_PROGRESS.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"
#include "uikit/widgets/UiWidgetDefs.h"

namespace {

class CountingScreen : public UI_VW {
  public:
    CountingScreen() : UI_VW(112) {}
    void OnHide() override {}
    void OnTick() override { ++ticks; }
    int ticks = 0;
};

// Puts a counting screen under the popup in each test. That screen is the popup's expected parent
// and the view that must get the current role back.
class WaitPopupTest : public screenstest::ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        UI_Show(&screen, nullptr);
        UI_Activate(&screen, nullptr);
    }
    // The popup is closed before its parent screen is hidden. The call does no harm in tests that
    // already closed it, since closing again does nothing.
    void TearDown() override {
        screens::CloseWaitPopup();
        UI_Hide(&screen);
        ScreensFixture::TearDown();
    }
    CountingScreen screen;
};

TEST_F(WaitPopupTest, OpeningWhileOpenKeepsThePopupAndItsTexts) {
    screens::OpenWaitPopup("first", "second");
    DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsRunning());
    EXPECT_EQ(UI_GetCurrent(), popup);
    EXPECT_EQ(popup->Parent(), &screen);

    screens::OpenWaitPopup("other", "texts");
    EXPECT_EQ(screens::WaitPopupView(), popup);
    EXPECT_EQ(popup->Line1(), "first");
    EXPECT_EQ(popup->Line2(), "second");
    // Two views are registered, the screen and one popup; a second popup would make it 3.
    EXPECT_EQ(UI_RegisteredCount(), 2);
}

TEST_F(WaitPopupTest, ClosingGivesTheCurrentRoleBackAndClosingAgainDoesNothing) {
    screens::OpenWaitPopup("line");
    ASSERT_TRUE(screens::IsWaitPopupOpen());
    screens::CloseWaitPopup();
    // Destroyed views are collected before counting, so that the registered count of 1 stands for
    // the screen alone.
    UI_CollectDestroyed();
    EXPECT_FALSE(screens::IsWaitPopupOpen());
    EXPECT_EQ(UI_GetCurrent(), &screen);
    EXPECT_EQ(UI_RegisteredCount(), 1);

    screens::CloseWaitPopup();
    EXPECT_EQ(UI_GetCurrent(), &screen);
    EXPECT_EQ(UI_RegisteredCount(), 1);
}

TEST_F(WaitPopupTest, SettingTextsReplacesBothLinesAndCutsLongOnes) {
    screens::SetWaitTexts("no popup yet"); // nothing to set: no popup appears
    EXPECT_FALSE(screens::IsWaitPopupOpen());
    screens::OpenWaitPopup("one", "two");
    // Giving one text replaces both lines: the second becomes empty instead of keeping "two".
    screens::SetWaitTexts("three");
    DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
    EXPECT_EQ(popup->Line1(), "three");
    EXPECT_EQ(popup->Line2(), "");

    std::string korean; // 3 bytes a character: 34 characters do not fit in 100 bytes
    for (int i = 0; i < 34; ++i)
        korean += "가";
    screens::SetWaitTexts(korean, korean);
    // 33 characters make 99 bytes and a 34th would need 102. The cut falls between characters, so
    // it does not leave part of one at the end.
    EXPECT_EQ(popup->Line1().size(), 99u);
    EXPECT_EQ(popup->Line2().size(), 99u);
}

// The popup does not block the view below: two timer ticks with it open give the screen two ticks
// of its own.
TEST_F(WaitPopupTest, TheScreenUnderneathKeepsTicking) {
    screens::OpenWaitPopup("line");
    UI_TimerTick();
    UI_TimerTick();
    EXPECT_EQ(screen.ticks, 2);
}

TEST_F(WaitPopupTest, CloseButtonsCloseItAndPressesAreSwallowed) {
    // Each of these ids must close the popup by itself, so it is opened anew in every round.
    for (int id : {15, 16, 1, 7}) {
        screens::OpenWaitPopup("line");
        DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
        EXPECT_EQ(UI_MouseDown(450, 300, 1), 1); // the popup takes presses and does nothing
        EXPECT_EQ(screens::WaitPopupView(), popup);
        // The click event is handed straight to the popup, which tests the ids without relying on
        // where the buttons are drawn.
        popup->OnEvent(id, UI_EVT_CLICK, nullptr);
        UI_CollectDestroyed();
        EXPECT_FALSE(screens::IsWaitPopupOpen()) << id;
        EXPECT_EQ(UI_GetCurrent(), &screen) << id;
    }
}

TEST_F(WaitPopupTest, ClosingEveryViewForgetsThePopup) {
    screens::OpenWaitPopup("line");
    UI_Hide(&screen);
    UI_CloseAll();
    // After UI_CloseAll() the popup's state must not refer to a view that is gone, because
    // CloseWaitPopup() runs once more here and again in TearDown().
    EXPECT_FALSE(screens::IsWaitPopupOpen());
    screens::CloseWaitPopup(); // nothing left to close
}

} // namespace
