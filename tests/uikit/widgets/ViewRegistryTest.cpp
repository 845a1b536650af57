// The view registry: show, activate, hide, close, close-above, the 50 slots, popups, the modal
// loop, and the input routing of the main window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "tests/support/TestHost.h"
#include "uikit/views/CMessageWindow.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"

namespace {

// Drives the UI_ functions with ProbeView objects whose overrides each write one line, the view's
// id first, into a shared Journal, so a test can check which callbacks ran and on which view.
// RegistryTest owns the TestHost and the Journal and closes the views after each test. RoutingTest
// adds a root that is already shown and activated, then empties the journal, so later lines come
// from the input under test. Tests that expect a "destroyed" line look for it after
// UI_CollectDestroyed or after the input call that carried the close.
struct Journal {
    std::vector<std::string> lines;
    void Add(int id, const std::string& what) { lines.push_back(std::to_string(id) + " " + what); }
    bool Has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

class ProbeView : public UI_VW {
  public:
    ProbeView(int id, Journal* journal) : UI_VW(id), m_journal(journal) {}
    // The destructor logs too, so the journal must outlive every probe. Id() still works here
    // because the UI_VW part is destroyed after this body.
    ~ProbeView() override { Log("destroyed"); }
    int OnShow() override {
        Log("show");
        return 1;
    }
    void OnHide() override { Log("hide"); }
    void Redraw() override { Log("redraw"); }
    void OnActivate() override { Log("activate"); }
    void OnNotify(int code) override { Log("notify " + std::to_string(code)); }
    void OnTick() override { Log("tick"); }
    // The child pointer is not recorded. A line reads receiver, child, result: "112 child 140 7"
    // means view 112 heard that child 140 ended with 7.
    void OnChildResult(int childId, UI_VW*, int result) override {
        Log("child " + std::to_string(childId) + " " + std::to_string(result));
    }
    int OnMouseDown(int x, int y, int) override {
        Log("down " + Pos(x, y));
        return 1;
    }
    int OnMouseMove(int x, int y, int) override {
        Log("move " + Pos(x, y));
        return 1;
    }
    int OnMouseUp(int x, int y, int) override {
        Log("up " + Pos(x, y));
        return 1;
    }
    int OnKeyDown(int key) override {
        Log("keydown " + std::to_string(key));
        return 1;
    }
    int OnKeyUp(int key) override {
        Log("keyup " + std::to_string(key));
        return 1;
    }

  private:
    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void Log(const std::string& what) {
        if (m_journal != nullptr) {
            m_journal->Add(Id(), what);
        }
    }
    // Borrowed from the fixture and not owned; null switches the logging off.
    Journal* m_journal;
};

class RegistryTest : public ::testing::Test {
  protected:
    // Runs before the fixture's members are destroyed, so closing views can still write to the
    // journal. It also keeps one test's views out of the next, since the registry lives outside
    // the fixture.
    void TearDown() override { UI_CloseAll(); }
    // The pointer is not for the test to delete: views leave through the registry's close
    // functions, and a pointer kept after that dangles.
    ProbeView* Make(int id) { return UI_Create<ProbeView>(id, &journal); }

    TestHost host;
    Journal journal;
};

TEST_F(RegistryTest, ShowRegistersOnceAndHideUnregisters) {
    ProbeView* root = Make(112);
    UI_SetRoot(root);
    ProbeView* view = Make(114);
    UI_Show(view, root);
    // Showing a view that is already shown must neither call OnShow again nor take a second slot.
    UI_Show(view, root);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "114 show"), 1);
    EXPECT_TRUE(view->IsShown());
    // The root was set but never shown, so it holds no slot and this view gets the first one.
    EXPECT_EQ(view->Slot(), 0);
    EXPECT_EQ(view->Parent(), root);
    UI_Activate(view, nullptr);
    EXPECT_EQ(UI_GetCurrent(), view);
    EXPECT_EQ(view->Parent(), root); // no parent given: kept
    // Hiding the current view leaves no current view at all, even though this one has a parent.
    // Falling back to the parent or the root belongs to closing.
    UI_Hide(view);
    EXPECT_FALSE(view->IsShown());
    EXPECT_EQ(view->Slot(), -1);
    EXPECT_EQ(UI_GetCurrent(), nullptr);
    EXPECT_TRUE(journal.Has("114 hide"));
}

TEST_F(RegistryTest, CloseMakesTheParentCurrentAndDestroysTheView) {
    ProbeView* root = Make(112);
    UI_SetRoot(root);
    ProbeView* parent = Make(113);
    UI_Show(parent, nullptr);
    ProbeView* popup = Make(120);
    UI_Show(popup, parent);
    UI_Activate(popup, nullptr);
    UI_Close(popup);
    EXPECT_EQ(UI_GetCurrent(), parent);
    // Pending deletions are carried out by this call, so the destructor's line is looked for only
    // after it.
    UI_CollectDestroyed();
    EXPECT_TRUE(journal.Has("120 destroyed"));
    ProbeView* orphan = Make(121);
    UI_Show(orphan, nullptr);
    UI_Activate(orphan, nullptr);
    // With no parent to return to, the root becomes current although it was never shown itself.
    UI_Close(orphan);
    EXPECT_EQ(UI_GetCurrent(), root);
}

TEST_F(RegistryTest, ClosingAPopupWithoutParentNotifiesTheRoot) {
    ProbeView* root = Make(112);
    UI_SetRoot(root);
    ProbeView* popup = Make(109);
    UI_Show(popup, nullptr);
    UI_Activate(popup, nullptr);
    // Two things happen to the root here: it becomes current and it receives OnNotify with code 5.
    UI_ClosePopup(popup);
    EXPECT_EQ(UI_GetCurrent(), root);
    EXPECT_TRUE(journal.Has("112 notify 5"));
}

TEST_F(RegistryTest, CloseAboveClosesOnlyScreensAboveTheTarget) {
    ProbeView* root = Make(112);
    UI_SetRoot(root);
    ProbeView* target = Make(113);
    ProbeView* low = Make(99);
    ProbeView* a = Make(120);
    ProbeView* b = Make(130);
    for (UI_VW* v : std::initializer_list<UI_VW*>{target, low, a, b}) {
        UI_Show(v, nullptr);
    }
    UI_Activate(b, nullptr);
    // Slot order does not decide what is above: 99 was shown after 113 and holds a later slot, yet
    // it stays, while 120 and 130 have higher ids and go.
    UI_CloseAbove(113);
    UI_CollectDestroyed();
    EXPECT_TRUE(journal.Has("120 destroyed"));
    EXPECT_TRUE(journal.Has("130 destroyed"));
    EXPECT_FALSE(journal.Has("99 destroyed"));
    EXPECT_TRUE(low->IsShown());
    EXPECT_EQ(UI_GetCurrent(), target);
    EXPECT_TRUE(journal.Has("113 activate"));
    // 113 and 99 remain. The root was never shown, so it is not counted.
    EXPECT_EQ(UI_RegisteredCount(), 2);

    // Gives the root a parent so that the null check below proves the call cleared it. 113 is
    // destroyed in the same step, so a kept parent would point at a deleted view.
    root->SetParent(target);
    UI_CloseAbove(0); // not found: the root, without a parent
    EXPECT_EQ(UI_GetCurrent(), root);
    EXPECT_EQ(root->Parent(), nullptr);
    UI_CollectDestroyed();
    EXPECT_TRUE(journal.Has("113 destroyed"));
    EXPECT_FALSE(journal.Has("99 destroyed"));
}

TEST_F(RegistryTest, FiftySlotsThenViewsWorkUnregistered) {
    std::vector<ProbeView*> views;
    // Ids 200 to 249 fill slots 0 to 49; the last view, 250, finds no free slot.
    for (int i = 0; i < kViewSlots + 1; ++i) {
        views.push_back(Make(200 + i));
        UI_Show(views.back(), nullptr);
    }
    EXPECT_EQ(UI_RegisteredCount(), kViewSlots);
    ProbeView* extra = views.back();
    EXPECT_EQ(extra->Slot(), -1);
    EXPECT_TRUE(extra->IsShown());
    // A view without a slot can still become the current one.
    UI_Activate(extra, nullptr);
    EXPECT_EQ(UI_GetCurrent(), extra);
    journal.lines.clear();
    UI_RedrawAll();
    // One line for each slot: view 250 is current and shown, but a redraw walks the slots and so
    // passes it by.
    EXPECT_EQ(journal.lines.size(), static_cast<size_t>(kViewSlots));
    EXPECT_EQ(journal.lines.front(), "249 redraw"); // last slot first
    EXPECT_FALSE(journal.Has("250 redraw"));
    UI_Hide(views[3]); // a slot frees up for the next view
    ProbeView* late = Make(300);
    UI_Show(late, nullptr);
    // Slot 3 was still free for this view, so hiding 203 did not move the waiting view 250 into
    // it.
    EXPECT_EQ(late->Slot(), 3);
}

TEST_F(RegistryTest, ModalLoopEndsThroughEndModal) {
    ProbeView* root = Make(112);
    UI_SetRoot(root);
    ProbeView* dialog = Make(140);
    UI_Show(dialog, nullptr);
    // The script feeds the nested loop step by step: the first step leaves it running, the second
    // ends it with 6, and the third must not be reached.
    host.script.push_back([] {});
    // UI_EndModal returns 1 when it ended a running loop; the 6 then comes out of UI_DoModal.
    host.script.push_back([dialog] { EXPECT_EQ(UI_EndModal(dialog, 6), 1); });
    host.script.push_back([] { ADD_FAILURE() << "the loop went on after UI_EndModal"; });
    EXPECT_EQ(UI_DoModal(dialog, root), 6);
    EXPECT_EQ(host.nestedRuns, 1);
    // The dialog was shown without a parent, so this one was set by UI_DoModal. It is also why the
    // root hears of the result 7 below.
    EXPECT_EQ(dialog->Parent(), root);
    EXPECT_FALSE(dialog->IsModalRunning());
    host.script.clear();
    // Without a loop the parent hears of the result.
    EXPECT_EQ(UI_EndModal(dialog, 7), 0);
    EXPECT_TRUE(journal.Has("112 child 140 7"));
}

TEST_F(RegistryTest, ModalLoopEndedByQuittingReturnsTheStoredResult) {
    ProbeView* dialog = Make(140);
    // No UI_EndModal call stored a result, so 0 comes back, and the running flag has to be cleared
    // on this way out as well.
    EXPECT_EQ(UI_DoModal(dialog, nullptr), 0); // the empty script stands for a quit message
    EXPECT_FALSE(dialog->IsModalRunning());
}

// The view goes only once the code that ran the loop has returned: that code may still be in the
// view, or in a screen closed with it (the window closed while a box was up).
TEST_F(RegistryTest, AViewDestroyedInsideItsModalLoopEndsItAndGoesAfterIt) {
    ProbeView* screen = Make(112);
    UI_SetRoot(screen);
    UI_Show(screen, nullptr);
    ProbeView* dialog = Make(140);
    UI_Show(dialog, nullptr);
    host.script.push_back([] {
        UI_CloseAll(); // what the program's exit does
        // Still inside the loop, so this call must not delete either view yet; the two negative
        // checks after UI_DoModal depend on that.
        UI_CollectDestroyed();
    });
    host.script.push_back([] { ADD_FAILURE() << "the loop went on"; });
    EXPECT_EQ(UI_DoModal(dialog, screen), 0);
    EXPECT_FALSE(journal.Has("140 destroyed"));
    EXPECT_FALSE(journal.Has("112 destroyed"));
    UI_CollectDestroyed(); // back in the outermost handler
    EXPECT_TRUE(journal.Has("140 destroyed"));
    EXPECT_TRUE(journal.Has("112 destroyed"));
}

class RoutingTest : public RegistryTest {
  protected:
    // RegistryTest has no SetUp of its own to call; its TearDown is still inherited and closes
    // this screen.
    void SetUp() override {
        screen = Make(112);
        UI_SetRoot(screen);
        UI_Show(screen, nullptr);
        UI_Activate(screen, nullptr);
        journal.lines.clear();
    }
    ProbeView* screen = nullptr;
};

TEST_F(RoutingTest, ReleaseIsReportedAtThePressPositionWithinTheTapTolerance) {
    struct Case {
        int dx, dy;
        std::string expected;
    };
    // Up to 4 on each axis is a tap and reports the press position, 5 or more reports the real
    // one. The axes count separately: (-4, 4) is a tap although its straight distance, about 5.7,
    // is longer than that of (5, 0), which is not.
    const Case cases[] = {
        {.dx = 4, .dy = 0, .expected = "112 up 100,100"},
        {.dx = -4, .dy = 4, .expected = "112 up 100,100"},
        {.dx = 5, .dy = 0, .expected = "112 up 105,100"},
        {.dx = 0, .dy = -7, .expected = "112 up 100,93"},
    };
    for (const Case& c : cases) {
        journal.lines.clear();
        UI_MouseDown(100, 100, 1);
        UI_MouseUp(100 + c.dx, 100 + c.dy, 0);
        EXPECT_EQ(journal.lines.back(), c.expected);
    }
    // A drag that wandered off and came back counts as a drag.
    UI_MouseDown(100, 100, 1);
    // The move goes 20 beyond the press. Judged by its end point alone, the release at 101 would
    // be within the tolerance and be reported as 100,100.
    UI_MouseMove(120, 100, 1);
    UI_MouseUp(101, 100, 0);
    EXPECT_EQ(journal.lines.back(), "112 up 101,100");
}

TEST_F(RoutingTest, ReleaseGoesOnlyToTheViewThatWasPressed) {
    UI_MouseDown(10, 10, 1);
    // The current view changes between press and release. The new one never saw the press and the
    // pressed one is no longer current, so the release reaches neither.
    ProbeView* popup = Make(120);
    UI_Show(popup, screen);
    UI_Activate(popup, nullptr);
    UI_MouseUp(10, 10, 0);
    EXPECT_FALSE(journal.Has("120 up 10,10"));
    EXPECT_FALSE(journal.Has("112 up 10,10"));
}

TEST_F(RoutingTest, KeyUpNeedsTheMatchingKeyDownAndNeverReachesTheDriveChooser) {
    UI_KeyDown(65);
    UI_KeyUp(66);
    EXPECT_FALSE(journal.Has("112 keyup 66"));
    // Pressed again, so the check does not depend on whether the unmatched release of 66 cleared
    // the remembered key.
    UI_KeyDown(65);
    UI_KeyUp(65);
    EXPECT_TRUE(journal.Has("112 keyup 65"));
    ProbeView* chooser = Make(101);
    UI_Show(chooser, nullptr);
    UI_Activate(chooser, nullptr);
    // Down and up match this time, so it is the special case for view 101 that holds the release
    // back.
    UI_KeyDown(13);
    UI_KeyUp(13);
    EXPECT_TRUE(journal.Has("101 keydown 13"));
    EXPECT_FALSE(journal.Has("101 keyup 13"));
}

TEST_F(RoutingTest, TimerTicksTheCurrentViewAfterAPendingDelay) {
    // The counter is not part of the fixture and may have advanced already, so the checks compare
    // with this starting value.
    uint32_t before = UI_TickCount();
    // A delay of 2 swallows two timer calls, which move neither the view nor the counter; the
    // third call reaches both.
    UI_SetTickDelay(2);
    UI_TimerTick();
    UI_TimerTick();
    EXPECT_FALSE(journal.Has("112 tick"));
    EXPECT_EQ(UI_TickCount(), before);
    UI_TimerTick();
    EXPECT_TRUE(journal.Has("112 tick"));
    EXPECT_EQ(UI_TickCount(), before + 1);
    journal.lines.clear();
    // While the host reports capture, a timer call does not reach the view. The quit flag below
    // has the same effect.
    host.capture = true;
    UI_TimerTick();
    EXPECT_TRUE(journal.lines.empty());
    host.capture = false;
    UI_SetQuit(1);
    UI_TimerTick();
    // The flag outlives the fixture, so it is put back before the test ends; left at 1 it would
    // silence the ticks of later tests.
    UI_SetQuit(0);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(RoutingTest, AViewClosingItselfInItsHandlerIsDeletedAfterwards) {
    class SelfClosing : public ProbeView {
      public:
        using ProbeView::ProbeView;
        int OnMouseDown(int, int, int) override {
            UI_Close(this);
            return Id(); // still safe: deletion waits until the input has been handled
        }
    };
    auto* view = UI_Create<SelfClosing>(150, &journal);
    UI_Show(view, screen);
    UI_Activate(view, nullptr);
    // The 150 shows that the handler read its own id after closing itself and that its return
    // value came through.
    EXPECT_EQ(UI_MouseDown(1, 1, 1), 150);
    // There is no UI_CollectDestroyed here: the input call itself deleted the view before
    // returning, so the local pointer must not be used from now on.
    EXPECT_TRUE(journal.Has("150 destroyed"));
    EXPECT_EQ(UI_GetCurrent(), screen);
    UI_MouseUp(1, 1, 0); // the pressed view is gone: nobody gets the release
    EXPECT_FALSE(journal.Has("112 up 1,1"));
}

} // namespace

namespace {

TEST_F(RoutingTest, AMessageWindowTakesThePointerInItsOwnCoordinates) {
    ProbeView* popup = Make(108);
    popup->SetRect(XRECT{200, 150, 700, 450});
    // An assertion that stops the test, because MessageWindow_Current() is dereferenced further
    // down.
    ASSERT_EQ(MessageWindow_Open(popup), 1);
    EXPECT_EQ(MessageWindow_Open(nullptr), 0);
    EXPECT_TRUE(MessageWindow_IsOpen());
    // The window starts at 200,150, so 300,250 on the screen is 100,100 inside it. The release one
    // pixel on arrives as 101,100; the tap tolerance of the main window does not apply here.
    UI_MouseDown(300, 250, 0);
    UI_MouseUp(301, 250, 0);
    EXPECT_TRUE(journal.Has("108 down 100,100"));
    EXPECT_TRUE(journal.Has("108 up 101,100"));
    EXPECT_FALSE(journal.Has("112 down 300,250"));
    // A press in its top strip drags it.
    UI_MouseDown(210, 160, 1);
    // The pointer moves by 50,30 from the press, so the corner goes from 200,150 to 250,180. The
    // grip point inside the window stays the same.
    UI_MouseMove(260, 190, 1);
    UI_MouseUp(260, 190, 0);
    EXPECT_EQ(MessageWindow_Current()->Left(), 250);
    EXPECT_EQ(MessageWindow_Current()->Top(), 180);
    MessageWindow_Close(popup);
    EXPECT_FALSE(MessageWindow_IsOpen());
    // The same point as the first press now goes to the screen behind, in main window coordinates.
    UI_MouseDown(300, 250, 1);
    EXPECT_TRUE(journal.Has("112 down 300,250"));
}

TEST_F(RoutingTest, AViewGoingAwayClosesItsMessageWindow) {
    ProbeView* popup = Make(108);
    popup->SetRect(XRECT{0, 0, 100, 100});
    ASSERT_EQ(MessageWindow_Open(popup), 1);
    // The view is closed through the registry and not through MessageWindow_Close, so its going
    // must clear the message window, which would otherwise refer to a deleted view.
    UI_Close(popup);
    UI_CollectDestroyed();
    EXPECT_FALSE(MessageWindow_IsOpen());
}

} // namespace
