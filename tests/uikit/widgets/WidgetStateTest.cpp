// The button state machine: press, release, disable, toggle, radio, dirtiness, keyboard clicks.
#include <gtest/gtest.h>

#include "tests/support/TestHost.h"
#include "uikit/views/DLG_BASE.h"
#include "uikit/widgets/UICC.h"
#include "uikit/widgets/UiPointer.h"

namespace {

// Feeds pointer and key input to UICC button containers and to a DLG_BASE screen, then checks the
// flags and the state index of each UIBTN and the events that come out. A press makes the
// container the pointer holder, and a release counts as a click if that container still holds the
// pointer and the point is on the pressed button. ButtonsTest shares one container with two
// buttons side by side; the other tests build their own.
class ButtonsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cc.Attach(&sink);
        // The last four numbers are left, top, width and height, so 20,20 hits this button and
        // 210,20 hits the next one.
        a = cc.AddAt(1000, 0, UI_VISIBLE | UI_ENABLED, 10, 10, 100, 40);
        b = cc.AddAt(1001, 0, UI_VISIBLE | UI_ENABLED, 200, 10, 100, 40);
    }
    UIBTN& A() { return *cc.Item(a); }
    UIBTN& B() { return *cc.Item(b); }

    TestHost host;
    // Declared before the container, which is attached to it, so that it is destroyed after the
    // container.
    RecordingSink sink;
    UICC cc;
    // Indexes returned by AddAt, for Item and SetFlags. Events and ClickById use the ids 1000 and
    // 1001 instead.
    int a = -1, b = -1;
};

TEST_F(ButtonsTest, PressAndReleaseOnTheButtonClicks) {
    ASSERT_EQ(cc.MouseDown(20, 20), 1);
    EXPECT_TRUE(A().Has(UI_PRESSED));
    EXPECT_EQ(A().StateIndex(), 2); // pressed while the container holds the pointer
    // The release need not be at the press point: 25,30 is still on the same button, so it clicks.
    ASSERT_EQ(cc.MouseUp(25, 30), 1);
    EXPECT_EQ(sink.events, (std::vector<EventRecord>{{1000, UI_EVT_PRESS, &cc}, {1000, UI_EVT_CLICK, &cc}}));
    EXPECT_FALSE(A().Has(UI_PRESSED));
    EXPECT_EQ(A().StateIndex(), 0);
    EXPECT_EQ(UI_PointerHolder(), nullptr);
}

TEST_F(ButtonsTest, ReleasingOffTheButtonSendsNoClickAndRestoresTheLook) {
    cc.MouseDown(20, 20);
    EXPECT_EQ(cc.MouseUp(500, 500), 0);
    EXPECT_EQ(sink.Codes(), std::vector<int>{UI_EVT_PRESS});
    EXPECT_EQ(A().StateIndex(), 0);
    // Released over another button: still no click for either.
    cc.MouseDown(20, 20);
    // B never took the press, so a release over it is not its click, and A was left. The sink
    // gains just the second press.
    EXPECT_EQ(cc.MouseUp(210, 20), 0);
    EXPECT_EQ(sink.Codes(), (std::vector<int>{UI_EVT_PRESS, UI_EVT_PRESS}));
}

TEST_F(ButtonsTest, DisabledOrHiddenButtonsShowTheirStateAndSendNothing) {
    cc.SetFlags(a, UI_ENABLED, false);
    cc.SetFlags(b, UI_VISIBLE, false);
    EXPECT_EQ(A().StateIndex(), 3);
    EXPECT_EQ(cc.MouseDown(20, 20), 0);
    EXPECT_EQ(cc.MouseDown(210, 20), 0);
    // A click by id follows the same rule as the pointer: a disabled or hidden button refuses it
    // with 0.
    EXPECT_EQ(cc.ClickById(1000), 0);
    EXPECT_EQ(cc.ClickById(1001), 0);
    cc.SetEnabled(false);
    // The button is enabled again, so only the disabled container can be what refuses the next
    // press.
    cc.SetFlags(a, UI_ENABLED, true);
    EXPECT_EQ(cc.MouseDown(20, 20), 0); // a disabled container ignores input
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(ButtonsTest, RadioModeKeepsTheLastClickedPressed) {
    cc.SetRadio(true);
    cc.MouseDown(20, 20);
    cc.MouseUp(20, 20);
    EXPECT_TRUE(A().Has(UI_PRESSED));
    // The button stays pressed, but the container no longer holds the pointer, so the state drops
    // from 2 to 1.
    EXPECT_EQ(A().StateIndex(), 1);
    cc.MouseDown(210, 20);
    // The earlier choice is cleared when the other button is pressed, not when it is released.
    EXPECT_FALSE(A().Has(UI_PRESSED));
    EXPECT_EQ(B().StateIndex(), 2);
    cc.MouseUp(210, 20);
    EXPECT_EQ(B().StateIndex(), 1);
}

TEST(ButtonStateIndex, FollowsTheFlags) {
    struct Case {
        uint32_t flags;
        int state;
    };
    // A plain button is 0, or 1 when checked or pressed; disabled gives 3 whatever else is set. A
    // toggle is 0 or 1 by its check while idle, and moves to 4 or 5 when it is disabled or
    // pressed.
    const Case cases[] = {
        {.flags = UI_VISIBLE | UI_ENABLED, .state = 0},
        {.flags = UI_VISIBLE | UI_ENABLED | UI_CHECKED, .state = 1},
        {.flags = UI_VISIBLE | UI_ENABLED | UI_PRESSED,
         .state = 1}, // pressed, pointer not held by its container
        {.flags = UI_VISIBLE, .state = 3},
        {.flags = UI_VISIBLE | UI_CHECKED, .state = 3},
        {.flags = UI_VISIBLE | UI_ENABLED | UI_TOGGLE, .state = 0},
        {.flags = UI_VISIBLE | UI_ENABLED | UI_TOGGLE | UI_CHECKED, .state = 1},
        {.flags = UI_VISIBLE | UI_TOGGLE, .state = 4},
        {.flags = UI_VISIBLE | UI_TOGGLE | UI_CHECKED, .state = 5},
        {.flags = UI_VISIBLE | UI_ENABLED | UI_TOGGLE | UI_CHECKED | UI_PRESSED, .state = 5},
    };
    for (const Case& c : cases) {
        UIBTN button;
        // There is no container to hold the pointer, so state 2 cannot come up in this table.
        button.Init(nullptr, 1, c.flags, XRECT{0, 0, 10, 10}, 0, 0, 0);
        EXPECT_EQ(button.StateIndex(), c.state) << std::hex << c.flags;
    }
}

TEST(ButtonToggle, ToggleGroupFlipsOnEachClick) {
    RecordingSink sink;
    UICC cc;
    // The third argument makes the buttons added later toggles, although the flags given to AddAt
    // do not say so.
    cc.Attach(&sink, 0, true);
    int i = cc.AddAt(1003, 0, UI_VISIBLE | UI_ENABLED, 0, 0, 21, 21);
    UIBTN& box = *cc.Item(i);
    EXPECT_TRUE(box.Has(UI_TOGGLE));
    cc.MouseDown(5, 5);
    // Still unchecked while held down, so 4. The check flips on release: the first click ends at
    // 1, the second back at 0.
    EXPECT_EQ(box.StateIndex(), 4);
    cc.MouseUp(5, 5);
    EXPECT_EQ(box.StateIndex(), 1);
    cc.MouseDown(5, 5);
    cc.MouseUp(5, 5);
    EXPECT_EQ(box.StateIndex(), 0);
    EXPECT_EQ(sink.Codes(), (std::vector<int>{UI_EVT_PRESS, UI_EVT_CLICK, UI_EVT_PRESS, UI_EVT_CLICK}));
}

TEST(ButtonDirtiness, OnlyRealChangesMarkDirty) {
    UIBTN button;
    button.Init(nullptr, 1, UI_VISIBLE | UI_ENABLED, XRECT{0, 0, 10, 10}, -1, 0, 0);
    EXPECT_EQ(button.Small(0), 2);
    EXPECT_FALSE(button.IsDirty());
    button.SetFlags(UI_VISIBLE, true);
    EXPECT_FALSE(button.IsDirty());
    button.SetLabel("");
    // Writes back the colour just read, so nothing changes and the button must stay clean.
    button.SetTextColour(0, button.Look(0).textColour);
    EXPECT_FALSE(button.IsDirty());
    button.SetFlags(UI_CHECKED, true);
    EXPECT_TRUE(button.IsDirty());
    // UI_DIRTY goes through the same setter as the other flags, and clearing it must not count as
    // a change that sets it again.
    button.SetFlags(UI_DIRTY, false);
    EXPECT_FALSE(button.IsDirty());
    button.SetLabel("확  인");
    EXPECT_TRUE(button.IsDirty());
    button.SetFlags(UI_DIRTY, false);
    // The label is compared by its text, so setting an equal one does not ask for a redraw.
    button.SetLabel("확  인");
    EXPECT_FALSE(button.IsDirty());
}

TEST(ContainerSetters, RefuseIndexesOutOfRange) {
    UICC cc;
    cc.AddAt(1, 0, UI_VISIBLE, 0, 0, 5, 5);
    EXPECT_EQ(cc.SetLabel(0, "a"), 0);
    // Setters take an index, not an id: the only button has id 1 but index 0, so 1 is already out
    // of range.
    EXPECT_EQ(cc.SetLabel(1, "a"), -1);
    EXPECT_EQ(cc.SetLabel(-1, "a"), -1);
    EXPECT_EQ(cc.SetFlags(7, UI_CHECKED, true), -1);
    EXPECT_EQ(cc.SetRect(1, XRECT{}), -1);
    EXPECT_EQ(cc.Item(0)->Label(), "a");
}

TEST(ContainerPointer, OnlyTheHolderTakesTheRelease) {
    RecordingSink sink;
    UICC first, second;
    first.Attach(&sink);
    second.Attach(&sink);
    first.AddAt(1, 0, UI_VISIBLE | UI_ENABLED, 0, 0, 50, 50);
    second.AddAt(2, 0, UI_VISIBLE | UI_ENABLED, 0, 0, 50, 50);
    first.MouseDown(5, 5);
    // Both buttons cover the same point, so only the question of who holds the pointer can refuse
    // this release.
    EXPECT_EQ(second.MouseUp(5, 5), 0);
    EXPECT_EQ(first.MouseUp(5, 5), 1);
    // A container that goes away while holding the pointer leaves no stale holder behind.
    {
        // The inner scope destroys the container between its press and the check.
        UICC gone;
        gone.AddAt(3, 0, UI_VISIBLE | UI_ENABLED, 0, 0, 50, 50);
        gone.MouseDown(5, 5);
    }
    EXPECT_EQ(UI_PointerHolder(), nullptr);
}

class KeyScreen : public DLG_BASE {
  public:
    KeyScreen() : DLG_BASE(112) {}
    // Records the event first and then passes it on, so the behaviour of the base class stays in
    // place.
    int OnEvent(int id, int event, void* param) override {
        clicks.push_back({id, event, param});
        return DLG_BASE::OnEvent(id, event, param);
    }
    std::vector<EventRecord> clicks;
};

TEST(ScreenKeyboard, KeyWithAButtonsIdentifierClicksIt) {
    TestHost host;
    KeyScreen screen;
    screen.OnShow();
    int i = screen.Buttons().AddAt(13, 0, UI_VISIBLE | UI_ENABLED, 0, 0, 10, 10);
    EXPECT_EQ(screen.OnKeyDown(13), 1);
    EXPECT_TRUE(screen.Buttons().Item(i)->Has(UI_PRESSED));
    EXPECT_EQ(screen.OnKeyUp(13), 1);
    EXPECT_FALSE(screen.Buttons().Item(i)->Has(UI_PRESSED));
    // One event in all: a key press sets the pressed look without sending UI_EVT_PRESS, unlike a
    // pointer press, and the click comes with the key release.
    ASSERT_EQ(screen.clicks.size(), 1u);
    EXPECT_EQ(screen.clicks[0].id, 13);
    EXPECT_EQ(screen.clicks[0].event, UI_EVT_CLICK);
    EXPECT_EQ(screen.OnKeyDown(14), 0);
}

TEST(ScreenBase, MinimiseAndCloseControls) {
    TestHost host;
    KeyScreen screen;
    int closed = 0;
    DLG_BASE::SetCloseHook([&] { ++closed; });
    // The qualified call runs the base handler directly. Ids 522 and 0 together must give one
    // minimise and one close, and a mere press on 0 gives neither.
    EXPECT_EQ(screen.DLG_BASE::OnEvent(522, UI_EVT_CLICK, nullptr), 1);
    EXPECT_EQ(screen.DLG_BASE::OnEvent(0, UI_EVT_CLICK, nullptr), 1);
    EXPECT_EQ(screen.DLG_BASE::OnEvent(0, UI_EVT_PRESS, nullptr), 0);
    EXPECT_EQ(host.minimised, 1);
    EXPECT_EQ(closed, 1);
    // The hook is static and refers to the local counter, so left in place it could run after this
    // function has ended.
    DLG_BASE::SetCloseHook(nullptr);
}

} // namespace
