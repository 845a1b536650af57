// The title bar's close on a screen without an exit of its own (the start screen the user reaches
// by ⌂ after an update, the chooser): the last run is reported as it ended, once.
#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/Shell.h"
#include "app/UpdateOutcome.h"
#include "screens/ScreenFrame.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"

#include <string>
#include <vector>

namespace {

constexpr screens::TitleBarIds kIds{1, 2, 3};

// Each case sets the global state by hand, sends one close click straight to the handler and
// compares what the two hooks recorded.
TEST(TitleBarClose, TheLastRunIsReportedFromAnyScreen) {
    app::UpdateOutcome failed;
    failed.kind = app::OutcomeKind::kFailed;
    failed.reason = app::FailureReason::kMediumChanged;
    app::UpdateOutcome copied;
    copied.kind = app::OutcomeKind::kCopied;
    const struct Case {
        const char* what;
        app::UpdateOutcome outcome;
        // The first and last cases both have an empty outcome, so only these times tell them
        // apart: a start without an end is an unfinished run, which is reported with code 0.
        const char* start;
        const char* end;
        // Each entry is "code:message"; an empty list means the click must report nothing.
        std::vector<std::string> reports;
    } cases[] = {
        {"no run", {}, "", "", {}},
        {"a run that succeeded", copied, "2026-12-18 10:00:00", "2026-12-18 10:05:00", {"1:I'm ok"}},
        {"a run that failed",
         failed,
         "2026-12-18 10:00:00",
         "2026-12-18 10:05:00",
         {"0:Update failed: the medium was changed during the update."}},
        {"a run left unfinished", {}, "2026-12-18 10:00:00", "", {"0:The user canceled the download."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app::ResetShellForTest();
        std::vector<std::string> reports, closed;
        // Answers any message box with 1, so the click runs through without a user.
        app::Hooks().messageBox = [](const std::string&, const std::string&, int) { return 1; };
        // Captures vectors local to this iteration, so the hook must not be called after it ends.
        app::Hooks().reportResult = [&](int code, const std::string& message) {
            reports.push_back(std::to_string(code) + ":" + message);
        };
        app::Hooks().closeSession = [&](const std::string& token) { closed.push_back(token); };
        app::ClearUpdateOutcome();
        if (c.outcome.kind != app::OutcomeKind::kNone)
            app::SetUpdateOutcome(c.outcome);
        app::App().upToDate.store(0);
        service::Facts().updateStartTime = c.start;
        service::Facts().updateEndTime = c.end;
        service::SetAccessToken("token");

        EXPECT_TRUE(screens::HandleTitleBarClick(kIds.close, kIds));
        // Comparing whole vectors also catches a second report.
        EXPECT_EQ(reports, c.reports);
        // The session is closed exactly once in every case, even with no run to report.
        EXPECT_EQ(closed, std::vector<std::string>{"token"});
    }
    // This state is global and would otherwise carry the last case into later tests.
    app::ResetShellForTest();
    app::ClearUpdateOutcome();
    service::Facts().updateStartTime.clear();
    service::Facts().updateEndTime.clear();
    service::SetAccessToken("");
}

} // namespace
