/*
 * Checks the shell's exit sequence, its timer gate and the request built from an update's times,
 * then the pointer router's choice between tap and drag. The shell reaches the outside through
 * Hooks(), so Recorder replaces those hooks with lambdas that log into one list, and comparing the
 * list checks the calls and their order together. The shell's state is global; Install resets it
 * before each use. PointerRouter keeps its state in the object and needs no reset.
 */
#include "app/Shell.h"
#include "app/PointerRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls the exits make, in order.
struct Recorder {
    std::vector<std::string> calls;
    // The answer to the exit question: 1 agrees, 0 declines.
    int answer = 1;

    // The lambdas capture this, so the Recorder must stay in place and alive while the shell may
    // call a hook. The reset comes first, so that flags and hooks from an earlier case are gone
    // before the new hooks go in.
    void Install() {
        app::ResetShellForTest();
        auto& h = app::Hooks();
        h.messageBox = [this](const std::string& text, const std::string& title, int) {
            calls.push_back("ask:" + title + ":" + text);
            // While the question is open no timer work may happen.
            EXPECT_GT(app::TimerSuspendCount(), 1000);
            return answer;
        };
        h.saveCrcCacheIfChanged = [this] { calls.push_back("crc"); };
        h.reportResult = [this](int code, const std::string& m) {
            calls.push_back("report:" + std::to_string(code) + ":" + m);
        };
        h.closeSession = [this](const std::string& t) { calls.push_back("close:" + t); };
        h.stopAllWorkers = [this] { calls.push_back("stop"); };
        h.closeAllScreens = [this] { calls.push_back("screens"); };
        h.destroyMainWindow = [this] { calls.push_back("destroy"); };
        h.toolkitTick = [this] { calls.push_back("tick"); };
        h.screenTimer = [this] { calls.push_back("timer"); };
    }
};

TEST(Shell, ReportingExitCallsTable) {
    // The recorded form is "ask:", title, ":", text.
    const std::string q = "ask:미레보:미레보를 종료하시겠습니까?";
    struct Case {
        int code;
        std::string token;
        std::vector<std::string> expected;
    } cases[] = {
        // The window goes first; the server's calls follow behind it.
        {.code = 1,
         .token = "tok",
         .expected = {q, "crc", "stop", "screens", "destroy", "report:1:I'm ok", "close:tok"}},
        {.code = 0,
         .token = "tok",
         .expected = {q, "crc", "stop", "screens", "destroy", "report:0:I'm ok", "close:tok"}},
        {.code = -1, .token = "tok", .expected = {q, "crc", "stop", "screens", "destroy", "close:tok"}},
        {.code = 0, .token = "", .expected = {q, "crc", "stop", "screens", "destroy", "report:0:I'm ok"}},
        {.code = -1, .token = "", .expected = {q, "crc", "stop", "screens", "destroy"}},
    };
    // The code and the token act separately: -1 drops the report, an empty token drops the closing
    // of the session, and with both just the local steps remain.
    for (const auto& c : cases) {
        Recorder r;
        r.Install();
        app::ConfirmExitAndReport({c.code, "I'm ok", c.token, true});
        EXPECT_EQ(r.calls, c.expected) << "code " << c.code << " token '" << c.token << "'";
        EXPECT_TRUE(app::IsQuitting());
        EXPECT_TRUE(app::IsClosing());
        // The suspension made for the question has to be undone on the way out too, not just when
        // the user declines.
        EXPECT_EQ(app::TimerSuspendCount(), 0);
    }
}

TEST(Shell, DecliningTheQuestionKeepsRunningAndTheTimerResumes) {
    Recorder r;
    r.Install();
    r.answer = 0;
    app::ConfirmExitAndReport({1, "I'm ok", "tok", true});
    app::ConfirmExit(true);
    // One question from each of the two exits and nothing after it, so declining ran no exit step.
    EXPECT_EQ(r.calls.size(), 2u);
    EXPECT_FALSE(app::IsQuitting());
    EXPECT_FALSE(app::IsClosing());
    // The very first tick gets through, which shows that no suspension is left over from the two
    // questions.
    app::OnMainTimerTick();
    EXPECT_EQ(r.calls.back(), "timer");
}

TEST(Shell, TimerGate) {
    Recorder r;
    r.Install();
    app::SuspendTimerWork(1); // four ticks of 250 ms
    for (int i = 0; i < 4; ++i)
        app::OnMainTimerTick();
    EXPECT_TRUE(r.calls.empty());
    // Ticks one to four use up the suspension; the fifth is the first to do work, the toolkit
    // before the screen.
    app::OnMainTimerTick();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"tick", "timer"}));

    // While the mouse is captured the toolkit still ticks, but the screen's timer is held back.
    bool captured = true;
    app::Hooks().mouseCaptured = [&] { return captured; };
    r.calls.clear();
    app::OnMainTimerTick();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"tick"}));

    // Closing stops both, the toolkit's tick included.
    app::SetClosing();
    r.calls.clear();
    app::OnMainTimerTick();
    EXPECT_TRUE(r.calls.empty());
}

// Without a start time the code is -1, whatever the end. With a start it is 1 if the end differs
// from it, as 10:05 does from 10:00, and 0 if the end is missing or equal to the start.
TEST(Shell, WindowCloseRequestFromTimes) {
    struct Case {
        std::string start, end;
        int code;
    } cases[] = {
        {.start = "", .end = "", .code = -1},
        {.start = "", .end = "2026-01-01 10:00:00", .code = -1},
        {.start = "2026-01-01 10:00:00", .end = "", .code = 0},
        {.start = "2026-01-01 10:00:00", .end = "2026-01-01 10:00:00", .code = 0},
        {.start = "2026-01-01 10:00:00", .end = "2026-01-01 10:05:00", .code = 1},
    };
    for (const auto& c : cases) {
        app::ExitRequest r = app::CloseRequestFromTimes(c.start, c.end, "t");
        EXPECT_EQ(r.resultCode, c.code) << c.start << " / " << c.end;
        EXPECT_EQ(r.message, c.code == 1 ? "I'm ok" : "The user canceled the download.");
        EXPECT_TRUE(r.ask);
    }
    // A run that ended in a failure says so, whatever its times.
    app::UpdateOutcome failed;
    failed.kind = app::OutcomeKind::kFailed;
    failed.reason = app::FailureReason::kFormatFailed;
    const app::ExitRequest r =
        app::CloseRequestFromTimes("2026-01-01 10:00:00", "2026-01-01 10:05:00", "t", failed);
    EXPECT_EQ(r.resultCode, 0);
    EXPECT_EQ(r.message, "Update failed: formatting the medium failed.");
}

// Up to 4 pixels on an axis count as a tap and report the press point: released at (104, 96), it
// gives (100, 100). From 5 on, the release point is reported, so (105, 100) stays as it is.
TEST(PointerRouter, TapToleranceAndScreenChange) {
    struct Case {
        int dx, dy;
        bool atPress;
    } cases[] = {{.dx = 0, .dy = 0, .atPress = true},
                 {.dx = 4, .dy = -4, .atPress = true},
                 {.dx = 5, .dy = 0, .atPress = false},
                 {.dx = 0, .dy = -7, .atPress = false}};
    for (const auto& c : cases) {
        app::PointerRouter router;
        router.Press(112, 100, 100);
        router.Move(100 + c.dx, 100 + c.dy);
        int x = 0, y = 0;
        ASSERT_TRUE(router.Release(112, 100 + c.dx, 100 + c.dy, x, y));
        EXPECT_EQ(x, c.atPress ? 100 : 100 + c.dx);
        EXPECT_EQ(y, c.atPress ? 100 : 100 + c.dy);
    }
    // A wobble that came back still counts as a drag: the largest distance decides.
    app::PointerRouter router;
    // The move goes 20 pixels away and the release is 1 pixel from the press; judged by the
    // release alone, x would be 10.
    router.Press(112, 10, 10);
    router.Move(30, 10);
    int x = 0, y = 0;
    ASSERT_TRUE(router.Release(112, 11, 10, x, y));
    EXPECT_EQ(x, 11);
    // The release is dropped when another screen became current meanwhile.
    router.Press(112, 10, 10);
    // Pressed on 112 but released on 113: Release returns false, although the point is the same.
    EXPECT_FALSE(router.Release(113, 10, 10, x, y));
}

} // namespace
