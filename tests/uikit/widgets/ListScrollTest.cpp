// List layout and scrolling: arrows and page areas with the auto-repeat timer (driven by
// delivering timer events), thumb dragging, row presses.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestHost.h"
#include "uikit/widgets/UILIST.h"
#include "uikit/widgets/UiPointer.h"

namespace {

constexpr int kLeft = 371, kTop = 219, kWidth = 234, kRowH = 33, kRows = 5, kBar = 20;

// Twenty entries over five rows make 15 the highest top index, the end that the scrolling tests
// run into. Entry i carries the data 100 + i, which tells entries apart from the rows that show
// them.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        list.Attach(&sink, 1003);
        list.SetScrollBarWidth(kBar);
        list.Layout(kRows, kLeft, kTop, kWidth, kRowH, 0, 5);
        for (int i = 0; i < 20; ++i) {
            list.AddItem("model " + std::to_string(i), 100 + i);
        }
    }
    // The middle of the scroll bar, 371 + 234 - 10 = 595, so a press there can land on an arrow, a
    // page area or the thumb, depending on y.
    int BarX() const { return kLeft + kWidth - kBar / 2; }
    void PressDownArrow() { list.MouseDown(BarX(), list.DownRect().top + 2); }
    void ReleaseDownArrow() { list.MouseUp(BarX(), list.DownRect().top + 2); }

    // Members are destroyed in reverse order, so the list goes first, while the host that holds
    // its timer and the sink it reports to still exist.
    TestHost host;
    RecordingSink sink;
    UILIST list;
};

TEST_F(ListTest, LayoutStacksRowsAndPutsTheScrollPartsAtTheRightEdge) {
    ASSERT_EQ(list.Count(), kRows);
    for (int r = 0; r < kRows; ++r) {
        const UIBTN& row = *list.Item(r);
        EXPECT_EQ(row.Id(), kListItemIdBase + r);
        EXPECT_EQ(row.Rect().left, kLeft);
        EXPECT_EQ(row.Rect().top, kTop + r * kRowH);
        EXPECT_EQ(row.Rect().Height(), kRowH);
        // Rows give up the bar's width: 234 - 20 = 214.
        EXPECT_EQ(row.Rect().Width(), kWidth - kBar);
        EXPECT_EQ(row.Align(), 5);
        EXPECT_EQ(row.Margin(), 4);
        EXPECT_EQ(row.Label(), "model " + std::to_string(r));
        EXPECT_EQ(list.RowData(r), 100 + r);
    }
    EXPECT_EQ(list.UpArrow()->Id(), kListUpArrowId);
    EXPECT_EQ(list.DownArrow()->Id(), kListDownArrowId);
    EXPECT_EQ(list.PositionIndicator()->Id(), kListScrollPosId);
    EXPECT_EQ(list.UpArrow()->Rect().top, kTop);
    EXPECT_EQ(list.DownArrow()->Rect().bottom, kTop + kRows * kRowH);
    EXPECT_EQ(list.UpArrow()->Rect().right, kLeft + kWidth);
    EXPECT_EQ(list.PositionIndicator()->Rect().top, list.UpArrow()->Rect().bottom);
    EXPECT_EQ(list.PositionIndicator()->Rect().bottom, list.DownArrow()->Rect().top);
}

TEST_F(ListTest, RowGapSeparatesRows) {
    list.Layout(3, 10, 100, 200, 25, 4, 0);
    // Each row starts one height plus one gap below the last: 100 + 25 + 4 = 129, then 129 + 29 =
    // 158.
    EXPECT_EQ(list.Item(1)->Rect().top, 129);
    EXPECT_EQ(list.Item(2)->Rect().top, 158);
    // Count() is the number of rows laid out, not of entries, of which there are still twenty.
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ListTest, HoldingTheDownArrowRepeatsAfter300ThenEvery100) {
    PressDownArrow();
    // The press alone does not scroll; it arms the timer, and the steps come from the timer and
    // the release.
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(host.timers.at(kListRepeatTimerId), 300);
    ASSERT_TRUE(host.Fire(kListRepeatTimerId));
    EXPECT_EQ(list.TopIndex(), 1);
    EXPECT_EQ(host.timers.at(kListRepeatTimerId), 100);
    // Drops the calls made so far, so that the comparison below sees just those of one repeat: the
    // timer is taken down first and then set again at 100.
    host.calls.clear();
    ASSERT_TRUE(host.Fire(kListRepeatTimerId));
    EXPECT_EQ(list.TopIndex(), 2);
    EXPECT_EQ(host.calls,
              (std::vector<TimerCall>{{false, kListRepeatTimerId, 0}, {true, kListRepeatTimerId, 100}}));
    ReleaseDownArrow();
    EXPECT_EQ(list.TopIndex(), 3); // the release is one more step
    EXPECT_EQ(host.timers.count(kListRepeatTimerId), 0u);
    // With the button up no handler is left for this timer, so a late event is reported as not
    // handled.
    EXPECT_FALSE(UI_DispatchTimer(kListRepeatTimerId));
}

TEST_F(ListTest, RepeatPausesWhileThePointerIsOffThePart) {
    PressDownArrow();
    // The pointer goes to the up arrow with the button still down. The held part stays the down
    // arrow, so the timer event scrolls neither way.
    list.MouseMove(BarX(), list.UpRect().top + 1);
    host.Fire(kListRepeatTimerId);
    EXPECT_EQ(list.TopIndex(), 0);
    EXPECT_EQ(host.timers.at(kListRepeatTimerId), 100); // still armed while held
    list.MouseMove(BarX(), list.DownRect().top + 1);
    host.Fire(kListRepeatTimerId);
    EXPECT_EQ(list.TopIndex(), 1);
    list.MouseUp(kLeft, kTop); // released elsewhere: no extra step
    EXPECT_EQ(list.TopIndex(), 1);
}

TEST_F(ListTest, StepsNotifyWithASelectionAndAtTheEnd) {
    list.SetEndNotify(true);
    PressDownArrow();
    ReleaseDownArrow();
    EXPECT_TRUE(sink.events.empty()); // nothing selected, not at the end
    list.SetCurrent(2);
    // The first click left the top at 1, so 14 of these 20 clicks scroll, up to 15, and each sends
    // a step event. The other six find the list at its end, yet the end event is counted once in
    // all.
    for (int i = 0; i < 20; ++i) {
        PressDownArrow();
        ReleaseDownArrow();
    }
    EXPECT_EQ(list.TopIndex(), 15);
    std::vector<int> codes = sink.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), UI_EVT_LIST_STEP), 14);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), UI_EVT_LIST_END), 1);
    EXPECT_EQ(sink.events.back().id, 1003);
    EXPECT_EQ(sink.events.back().param, &list);
}

TEST_F(ListTest, PageAreasScrollByAPage) {
    XRECT thumb = list.ThumbRect();
    // Three pixels below the thumb is the page area. Press and release together move the list by
    // one page of five rows.
    list.MouseDown(BarX(), thumb.bottom + 3);
    EXPECT_EQ(host.timers.at(kListRepeatTimerId), 300);
    list.MouseUp(BarX(), thumb.bottom + 3);
    EXPECT_EQ(list.TopIndex(), kRows);
    // The thumb moved with the scroll, so its rectangle has to be read again before aiming above
    // it.
    thumb = list.ThumbRect();
    list.MouseDown(BarX(), thumb.top - 2);
    host.Fire(kListRepeatTimerId);
    EXPECT_EQ(list.TopIndex(), 0);
    list.MouseUp(BarX(), thumb.top - 2); // that spot is now below the thumb: no step back
    EXPECT_EQ(list.TopIndex(), 0);
}

TEST_F(ListTest, DraggingTheThumbBringsTheRowIntoView) {
    list.SetEndNotify(true);
    XRECT thumb = list.ThumbRect();
    ASSERT_EQ(list.MouseDown(BarX(), thumb.top + 2), 1);
    EXPECT_EQ(host.timers.count(kListRepeatTimerId), 0u); // no repeat for the thumb
    XRECT track = list.TrackRect();
    int middle = track.top + track.Height() / 2;
    // Half of the track over 20 entries gives row 10, or 9 when the track height is odd and the
    // division rounds down.
    int row = (middle - track.top) * 20 / track.Height(); // the row that point stands for
    list.MouseMove(BarX(), middle);
    // The row has to be among the five shown, not at the top, so top indexes from row - 4 to row
    // pass.
    EXPECT_LE(list.TopIndex(), row);
    EXPECT_GT(list.TopIndex() + kRows, row);
    EXPECT_GT(list.TopIndex(), 0);
    list.MouseUp(BarX(), track.bottom - 1);
    EXPECT_EQ(list.TopIndex(), 15);
    EXPECT_EQ(sink.Codes().back(), UI_EVT_LIST_END);
    // A drag holds the pointer until the button goes up; a holder left behind would keep later
    // mouse input from other widgets.
    EXPECT_EQ(UI_PointerHolder(), nullptr);
}

TEST_F(ListTest, ThumbPastTheLoadedRowsStopsAtTheLastEntry) {
    // The thumb now stands for 100 rows while 20 are loaded. The top still stops at 20 - 5 = 15,
    // not at 100 - 5 = 95.
    list.SetTotalRows(100);
    XRECT track = list.TrackRect();
    list.MouseDown(BarX(), list.ThumbRect().top + 1);
    list.MouseUp(BarX(), track.bottom - 1); // row 99 is not loaded: "Loading...", then the end
    EXPECT_EQ(list.TopIndex(), 15);
}

TEST_F(ListTest, PressingARowSelectsItAndReleasingClicksIt) {
    // 219 + 66 + 5 = 290 lies five pixels into row 2.
    int y = kTop + 2 * kRowH + 5;
    ASSERT_EQ(list.MouseDown(kLeft + 10, y), 1);
    EXPECT_EQ(list.Current(), 2);
    EXPECT_TRUE(list.Item(2)->Has(UI_CHECKED));
    ASSERT_EQ(list.MouseUp(kLeft + 12, y), 1);
    // Row events carry the row's own id, not the 1003 given to Attach; the list itself travels as
    // the parameter.
    EXPECT_EQ(sink.events, (std::vector<EventRecord>{{kListItemIdBase + 2, UI_EVT_ITEM_PRESSED, &list},
                                                     {kListItemIdBase + 2, UI_EVT_CLICK, &list}}));
    // After scrolling the same row shows another entry and the selection moves with its entry.
    list.ScrollBy(2);
    EXPECT_TRUE(list.Item(0)->Has(UI_CHECKED));
    EXPECT_FALSE(list.Item(2)->Has(UI_CHECKED));
    // Current() is an entry index and ItemData() takes one, so entry 2 still gives 102 although it
    // now sits in row 0.
    EXPECT_EQ(list.ItemData(list.Current()), 102);
}

TEST_F(ListTest, ShortListsHaveNothingToScroll) {
    list.ResetItems();
    list.AddItem("only", 1);
    EXPECT_EQ(list.HitPart(BarX(), list.DownRect().top + 2), UI_SCROLL::kNone);
    EXPECT_EQ(list.ScrollBy(3), 0);
    EXPECT_FALSE(list.Item(1)->IsVisible());
    // One entry fills row 0, so this press on row 1 is left unhandled and returns 0.
    EXPECT_EQ(list.MouseDown(kLeft + 5, kTop + kRowH + 5), 0); // an empty row
}

TEST(ListLifetime, AListGoingAwayStopsItsRepeatTimer) {
    TestHost host;
    {
        UILIST list;
        list.SetScrollBarWidth(20);
        list.Layout(3, 0, 0, 200, 20, 0, 5);
        for (int i = 0; i < 10; ++i) {
            list.AddItem("x");
        }
        // The button is never released, so the list is destroyed in the middle of a repeat. Its
        // destructor has to drop both the timer and the pointer, or later events would reach a
        // dead object.
        list.MouseDown(190, list.DownRect().top + 1);
        EXPECT_TRUE(list.IsRepeating());
    }
    EXPECT_EQ(host.timers.count(kListRepeatTimerId), 0u);
    EXPECT_FALSE(UI_DispatchTimer(kListRepeatTimerId));
    EXPECT_EQ(UI_PointerHolder(), nullptr);
}

} // namespace
