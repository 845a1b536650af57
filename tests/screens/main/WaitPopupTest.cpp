// The wait popup: one at a time, texts kept or replaced, the current-view role given back, and
// the screen underneath still ticking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensMainFixture.h"
#include "app/Shell.h"
#include "screens/ScreenNavigation.h"
#include "screens/wait/DLG_WAIT_PROGRESS.h"
#include "screens/wait/WaitPopup.h"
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

class WaitPopupTest : public screenstest::ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        UI_Show(&screen, nullptr);
        UI_Activate(&screen, nullptr);
    }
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
    EXPECT_EQ(UI_RegisteredCount(), 2);
}

TEST_F(WaitPopupTest, ClosingGivesTheCurrentRoleBackAndClosingAgainDoesNothing) {
    screens::OpenWaitPopup("line");
    ASSERT_TRUE(screens::IsWaitPopupOpen());
    screens::CloseWaitPopup();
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
    screens::SetWaitTexts("three");
    DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
    EXPECT_EQ(popup->Line1(), "three");
    EXPECT_EQ(popup->Line2(), "");

    std::string korean; // 3 bytes a character: 34 characters do not fit in 100 bytes
    for (int i = 0; i < 34; ++i)
        korean += "가";
    screens::SetWaitTexts(korean, korean);
    EXPECT_EQ(popup->Line1().size(), 99u);
    EXPECT_EQ(popup->Line2().size(), 99u);
}

TEST_F(WaitPopupTest, TheScreenUnderneathKeepsTicking) {
    screens::OpenWaitPopup("line");
    UI_TimerTick();
    UI_TimerTick();
    EXPECT_EQ(screen.ticks, 2);
}

TEST_F(WaitPopupTest, CloseButtonsCloseItAndPressesAreSwallowed) {
    for (int id : {15, 16, 1, 7}) {
        screens::OpenWaitPopup("line");
        DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
        EXPECT_EQ(UI_MouseDown(450, 300, 1), 1); // the popup takes presses and does nothing
        EXPECT_EQ(screens::WaitPopupView(), popup);
        popup->OnEvent(id, UI_EVT_CLICK, nullptr);
        UI_CollectDestroyed();
        EXPECT_FALSE(screens::IsWaitPopupOpen()) << id;
        EXPECT_EQ(UI_GetCurrent(), &screen) << id;
    }
}

TEST_F(WaitPopupTest, ALongWaitShowsItsSecondsAfterTheFirstFive) {
    screens::OpenWaitPopup("line");
    DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
    for (int i = 0; i < 19; ++i) // 4.75 s of 250 ms ticks
        UI_TimerTick();
    EXPECT_EQ(popup->ElapsedText(), "");
    UI_TimerTick();
    EXPECT_EQ(popup->ElapsedText(), "5초 경과");
    for (int i = 0; i < 40; ++i)
        UI_TimerTick();
    EXPECT_EQ(popup->ElapsedText(), "15초 경과");
}

// The close mark is there only when the opener allows it, and it asks the exit question: "예"
// ends the program, "아니오" keeps the popup and the work under it. The window's title-bar close
// does the same then (a wait that cannot be left, a format, keeps it inert).
TEST_F(WaitPopupTest, TheCloseMarkAsksToEndTheProgram) {
    struct Case {
        screens::WaitClose close;
        int answer;
        std::vector<std::string> calls;
        bool titleBar = false; // the window's close button instead of the mark
    } cases[] = {
        {.close = screens::WaitClose::No, .answer = 1, .calls = {}},
        {.close = screens::WaitClose::AsksToQuit, .answer = 0, .calls = {"ask"}},
        {.close = screens::WaitClose::AsksToQuit, .answer = 1, .calls = {"ask", "destroy"}},
        {.close = screens::WaitClose::No, .answer = 1, .calls = {}, .titleBar = true},
        {.close = screens::WaitClose::AsksToQuit, .answer = 1, .calls = {"ask", "destroy"}, .titleBar = true},
    };
    for (const Case& c : cases) {
        app::ResetShellForTest();
        std::vector<std::string> calls;
        app::Hooks().messageBox = [&](const std::string& text, const std::string& title, int) {
            EXPECT_EQ(title + "|" + text, "미레보|미레보를 종료하시겠습니까?");
            calls.push_back("ask");
            return c.answer;
        };
        app::Hooks().destroyMainWindow = [&] { calls.push_back("destroy"); };
        app::Hooks().closeAllScreens = [] { UI_CloseAll(); };
        screens::OpenWaitPopup("line", "", c.close);
        DLG_WAIT_PROGRESS* popup = screens::WaitPopupView();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->HasQuit(), c.close == screens::WaitClose::AsksToQuit);
        const XRECT mark = popup->QuitRect();
        const int x = c.titleBar ? 873 : (mark.left + mark.right) / 2;
        const int y = c.titleBar ? 18 : (mark.top + mark.bottom) / 2;
        UI_MouseDown(x, y, 1);
        UI_MouseUp(x, y, 0);
        EXPECT_EQ(calls, c.calls);
        const bool ended = c.calls.size() == 2;
        EXPECT_EQ(screens::IsWaitPopupOpen(), !ended);
        screens::CloseWaitPopup();
        UI_CollectDestroyed();
        if (ended) { // the exit closed every view: the screen comes back for the next case
            app::ResetShellForTest();
            UI_Show(&screen, nullptr);
            UI_Activate(&screen, nullptr);
        }
    }
}

TEST_F(WaitPopupTest, ClosingEveryViewForgetsThePopup) {
    screens::OpenWaitPopup("line");
    UI_Hide(&screen);
    UI_CloseAll();
    EXPECT_FALSE(screens::IsWaitPopupOpen());
    screens::CloseWaitPopup(); // nothing left to close
}

} // namespace
