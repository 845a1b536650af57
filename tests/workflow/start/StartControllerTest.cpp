// The start controller through fake screen hooks and services: every hook call is logged, and the
// cases assert the order in which the screen sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "workflow/CatalogueLoader.h"
#include "workflow/start/StartController.h"

namespace {

using workflow::InstallDriveCheck;
using workflow::MediumRecord;
using workflow::StartController;
using V = std::vector<std::string>;

// The expected log entries: the prefix names the hook in World that writes them, and a bar joins
// its two arguments. They are compared whole, so a changed screen text has to be changed here too.
const std::string kFetchWait = "wait:서버에서 차량 정보를 받고 있습니다.|잠시만 기다려 주십시오.";
const std::string kFetchTexts = "texts:서버에서 차량 정보를 받고 있습니다.|잠시만 기다려 주십시오.";
const std::string kRetryTexts = "texts:서버에서 차량 정보를 받고 있습니다.|서버 연결을 재시도 중입니다.";
const std::string kServerBox = "ask:미레보|서버 연결이 원활치 않습니다.\n\n잠시후 다시 시도해 주십시오.";
const std::string kNoMediumBox = "tell:미레보|SD 카드가 인식되지 않았습니다.\n\nPC 다운로드만 가능합니다.";

// The world around the controller: what the fakes answer and what the hooks were told.
struct World {
    // A plain vector without a lock. The fetch fake runs on the worker and therefore writes
    // nothing here; it reports through the atomics below instead.
    V log;
    std::atomic<bool> fetchFills{true}; // the fetch fills the catalogue (else the server failed)
    std::atomic<bool> fetchReportsRetry{false};
    std::atomic<bool> holdFetch{false}; // the fetch waits until the test lets it end
    std::atomic<bool> catalogue{false};
    std::atomic<int> fetches{0};
    bool versionCheckPending = false;
    bool medium = false;
    std::optional<MediumRecord> record;
    // Used up from the front, one for each box; once the list is empty the answer is no.
    std::vector<bool> retryAnswers; // one per server failure box
    bool noMediumOk = false;
    // Makes quitting true while a box is open, so the controller finds the program ending when the
    // hook returns.
    bool quitAfterBox = false;
    // The clock stands still unless a test moves it, which makes the settling time exact and
    // independent of the machine's speed.
    uint32_t now = 100;
    bool quitting = false;

    workflow::StartUiHooks Ui() {
        workflow::StartUiHooks ui;
        ui.openServerWait = [this](const std::string& a, const std::string& b) {
            log.push_back("wait:" + a + "|" + b);
        };
        ui.setWaitTexts = [this](const std::string& a, const std::string& b) {
            log.push_back("texts:" + a + "|" + b);
        };
        ui.closeWait = [this] { log.push_back("close"); };
        // The quitting flag is set before the answer is returned, so a yes can arrive together
        // with the end of the program. One case of the server failure test depends on this.
        ui.askRetry = [this](const std::string& title, const std::string& text) {
            log.push_back("ask:" + title + "|" + text);
            quitting = quitAfterBox;
            const bool answer = !retryAnswers.empty() && retryAnswers.front();
            if (!retryAnswers.empty())
                retryAnswers.erase(retryAnswers.begin());
            return answer;
        };
        ui.tellNoMedium = [this](const std::string& title, const std::string& text) {
            log.push_back("tell:" + title + "|" + text);
            quitting = quitAfterBox;
            return noMediumOk;
        };
        ui.showStartButton = [this](bool shown) { log.push_back(shown ? "button:on" : "button:off"); };
        ui.repaint = [this] { log.push_back("repaint"); };
        ui.leave = [this](workflow::StartExit exit) {
            log.push_back(exit == workflow::StartExit::kUpdate ? "leave:update" : "leave:select");
        };
        ui.endProgram = [this] { log.push_back("end"); };
        return ui;
    }

    workflow::StartServices Services() {
        workflow::StartServices s;
        // Runs on the worker in up to three steps: count the call, report a retry and stall while
        // that flag is set, then stall while holdFetch is set. Both loops also end on a stop
        // request, so a stopped worker does not hang on a flag that no test clears any more.
        s.fetchCatalogue = [this](workflow::WorkerThread::Context& worker) {
            fetches.fetch_add(1);
            if (fetchReportsRetry.load()) {
                worker.SetProgress(workflow::kLoaderRetrying);
                while (fetchReportsRetry.load() && !worker.StopRequested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            while (holdFetch.load() && !worker.StopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Written last, so the catalogue cannot appear filled while a test still holds the
            // fetch. With fetchFills false it stays empty, which is how a failed server looks from
            // here.
            catalogue = fetchFills.load();
        };
        s.hasCatalogue = [this] { return catalogue.load(); };
        s.clearCatalogue = [this] { catalogue = false; };
        s.versionCheckPending = [this] { return versionCheckPending; };
        // Logged with its answer, so the tests see each scan and what it found. The record and the
        // clock are read without a log entry.
        s.scanMedium = [this] {
            log.push_back(medium ? "scan:medium" : "scan:none");
            return medium;
        };
        s.readRecords = [this] { return record; };
        s.now = [this] { return now; };
        s.settleTicks = [] { return 20u; };
        s.quitting = [this] { return quitting; };
        return s;
    }
};

class StartControllerTest : public ::testing::Test {
  protected:
    // The hooks keep a pointer to the World and read its fields when called, so a test may change
    // the fields afterwards. What the fetch or the first scan should meet has to be set before the
    // ticks that start them.
    void Make() {
        controller.emplace(world->Ui(), world->Services());
        controller->Reset();
        controller->Shown();
    }
    // Starts the fetch and ticks once while it runs (the medium is scanned then), then lets it end
    // and ticks until the controller has seen that; what that tick told the screen.
    V TickThroughFetch() {
        // Held before the first tick, or the worker could finish before the second tick and the
        // scan during the fetch would not be certain.
        world->holdFetch = true;
        controller->Tick();
        EXPECT_TRUE(controller->Fetching());
        controller->Tick();
        world->holdFetch = false;
        // Taken after the fetch is released and before the next tick, so the slice returned below
        // leaves out the wait texts and the scan.
        const size_t before = world->log.size();
        // The worker ends in its own time, so this ticks until something new is logged. The limit
        // of 20000 rounds of at least 1 ms gives up after some 20 seconds; the result is then
        // empty and the caller's comparison fails instead of hanging.
        for (int i = 0; i < 20000 && world->log.size() == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            controller->Tick();
        }
        return V(world->log.begin() + static_cast<std::ptrdiff_t>(before), world->log.end());
    }

    // A new world for the next case (the last case's controller goes first).
    void Fresh() {
        // The controller's hooks and the running fetch point into the old World, so the controller
        // must be gone before holder lets that World go.
        controller.reset();
        holder = std::make_unique<World>();
        world = holder.get();
    }

    std::unique_ptr<World> holder = std::make_unique<World>();
    World* world = holder.get();
    // Declared last and therefore destroyed first, while the World its hooks point to still
    // exists. Keep it below holder.
    std::optional<StartController> controller;
};

TEST_F(StartControllerTest, TheFetchRunsUnderTheWaitPopupAndTheMediumIsScannedOnceItEnds) {
    Make();
    TickThroughFetch();
    EXPECT_FALSE(controller->Fetching());
    EXPECT_EQ(world->fetches.load(), 1);
    EXPECT_EQ(world->log, (V{kFetchWait, kFetchTexts, "scan:none", "close"}));
    // The value was -1 as long as no medium had been scanned, as the next test shows; a scan that
    // finds none leaves 0.
    EXPECT_EQ(controller->DriveResult(), 0);
}

TEST_F(StartControllerTest, TheCatalogueWaitsForTheVersionCheck) {
    world->versionCheckPending = true;
    Make();
    controller->Tick();
    controller->Tick();
    EXPECT_EQ(world->log, (V{"wait:프로그램 버전을 확인하고 있습니다.|잠시만 기다려 주십시오.",
                             "wait:프로그램 버전을 확인하고 있습니다.|잠시만 기다려 주십시오."}));
    EXPECT_FALSE(controller->Fetching());
    EXPECT_EQ(controller->DriveResult(), -1);
    // Nothing but this flag changes, and the very next tick starts the fetch, so the controller
    // asks again on each tick instead of remembering the first answer.
    world->versionCheckPending = false;
    controller->Tick();
    EXPECT_TRUE(controller->Fetching());
}

// The medium is scanned once while the fetch runs; the retry text comes once.
TEST_F(StartControllerTest, AStalledServerShowsTheRetryTextOnce) {
    // Keeps the fake in its first loop, after it has reported kLoaderRetrying, so the fetch stays
    // open for the whole test.
    world->fetchReportsRetry = true;
    Make();
    const auto count = [this](const std::string& entry) {
        return std::count(world->log.begin(), world->log.end(), entry);
    };
    controller->Tick();
    // The report comes from the worker, so the number of ticks until the text shows is not fixed.
    for (int i = 0; i < 20000 && count(kRetryTexts) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        controller->Tick();
    }
    // The worker still reports the retry during these two ticks; the log must not grow, neither by
    // a second text nor by a second scan.
    controller->Tick();
    controller->Tick();
    // The worker may report the retry before or after the first poll, which scans.
    ASSERT_EQ(world->log.size(), 4u);
    EXPECT_EQ(world->log[0], kFetchWait);
    EXPECT_EQ(world->log[1], kFetchTexts);
    EXPECT_EQ(count(kRetryTexts), 1);
    EXPECT_EQ(count("scan:none"), 1);
    EXPECT_TRUE(controller->Fetching());
    // Lets the fake leave its loop, so the worker can finish when the fixture is taken down.
    world->fetchReportsRetry = false;
}

// A medium's firmware record takes the screen on by itself: the decision follows the record.
TEST_F(StartControllerTest, AMediumRecordLeavesForTheScreenItNames) {
    // The record's flag alone picks the exit: true goes to the update screen, false to the
    // selection. The catalogue is filled in both cases.
    const struct {
        const char* name;
        bool fromMedium;
        const char* leave;
    } cases[] = {
        {"a catalogue vehicle", true, "leave:update"},
        {"a vehicle the catalogue lacks", false, "leave:select"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world->medium = true;
        world->record = MediumRecord{c.fromMedium};
        Make();
        TickThroughFetch();
        // Drops what the fetch logged, so that the next comparison holds exactly one tick. That
        // tick scans the medium again, although it was already scanned during the fetch.
        world->log.clear();
        controller->Tick();
        EXPECT_EQ(world->log, (V{"scan:medium", "button:off", c.leave}));
    }
}

// Without a record the start button comes after the settling time; without a usable medium the
// user is told once, and an OK ends that tick there.
TEST_F(StartControllerTest, TheStartButtonComesAfterTheSettlingTime) {
    // The expected entries cover two ticks. With the box closed, the first tick still repaints
    // after it; with OK it stops at the box, so the only repaint comes from the second tick. The
    // box is missing from the second tick in both cases.
    const struct {
        const char* name;
        bool medium;
        bool ok;
        V afterSettled; // the next two ticks
    } cases[] = {
        {"a medium without a record", true, false, {"scan:medium", "repaint", "scan:medium", "repaint"}},
        {"no medium, the box closed",
         false,
         false,
         {"scan:none", kNoMediumBox, "repaint", "scan:none", "repaint"}},
        {"no medium, OK", false, true, {"scan:none", kNoMediumBox, "scan:none", "repaint"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world->medium = c.medium;
        world->noMediumOk = c.ok;
        Make();
        TickThroughFetch();
        world->log.clear();
        const std::string scan = c.medium ? "scan:medium" : "scan:none";
        controller->Tick(); // the settling time starts
        // The first tick ran at 100 and this one runs at 120. The difference of 20 equals
        // settleTicks and does not count as past it.
        world->now += 20;   // not past it yet
        controller->Tick();
        // Two ticks in one log: the first hides the button, scans and repaints, the second only
        // scans and repaints. Hiding the button again on each tick would show up here.
        EXPECT_EQ(world->log, (V{scan, "button:off", "repaint", scan, "repaint"}));
        EXPECT_FALSE(controller->Settled());
        world->log.clear();
        // At 121 the difference is 21, the first value beyond the settling time, so the button
        // comes on this tick. A missing medium is not told yet; the box waits for the tick after
        // it.
        world->now += 1;
        controller->Tick();
        EXPECT_EQ(world->log, (V{scan, "button:on", "repaint"}));
        EXPECT_TRUE(controller->Settled());
        world->log.clear();
        controller->Tick();
        controller->Tick();
        EXPECT_EQ(world->log, c.afterSettled);
    }
}

TEST_F(StartControllerTest, AServerFailureIsOfferedAgainOrEndsTheProgram) {
    // In the last case the user says yes, but the program is already ending when the box returns:
    // no new fetch starts, and endProgram is not called either. Only a plain no leads to "end".
    const struct {
        const char* name;
        bool retry;
        bool quitInBox;
        V ended;     // the tick that sees the fetch end with nothing
        V nextTick;  // the tick after it
        int fetches; // in all
    } cases[] = {
        {"다시 시도", true, false, {"close", kServerBox}, {kFetchWait, kFetchTexts}, 2},
        {"종료", false, false, {"close", kServerBox, "end"}, {}, 1},
        {"the program ends meanwhile", true, true, {"close", kServerBox}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        world->fetchFills = false;
        world->retryAnswers = {c.retry};
        world->quitAfterBox = c.quitInBox;
        Make();
        EXPECT_EQ(TickThroughFetch(), c.ended);
        world->log.clear();
        controller->Tick();
        EXPECT_EQ(world->log, c.nextTick);
        // A tick only starts the worker, and the count rises once the fake runs, so the second
        // fetch may lag behind the tick. Where one fetch is expected the loop ends at once.
        for (int i = 0; i < 20000 && world->fetches.load() < c.fetches; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(world->fetches.load(), c.fetches);
    }
}

// The first fetch filled the catalogue, yet after Reset the next tick fetches again. Reset alone
// is enough; Shown is not called a second time.
TEST_F(StartControllerTest, ResetFetchesTheCatalogueAgain) {
    Make();
    TickThroughFetch();
    controller->Reset();
    TickThroughFetch();
    EXPECT_EQ(world->fetches.load(), 2);
}

// The check needs only the services, no controller, and the five set here are all it may call in
// these cases. A good drive leaves without the dialog, and a new drive is taken only after a pick
// in a program that goes on.
TEST(InstallDriveCheckTest, TheDialogTakesOverOnlyWhenTheInstallDriveFails) {
    const struct {
        const char* name;
        bool pathOk;
        bool picked;
        bool quitting;
        InstallDriveCheck result;
        V calls;
    } cases[] = {
        {"a good install drive", true, false, false, InstallDriveCheck::kUserPicks, {"check:E:"}},
        {"a pick", false, true, false, InstallDriveCheck::kDecided, {"check:E:", "dialog", "take:F:"}},
        {"the user gave up", false, false, false, InstallDriveCheck::kDecided, {"check:E:", "dialog"}},
        {"the program ended", false, true, true, InstallDriveCheck::kQuitting, {"check:E:", "dialog"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V calls;
        workflow::StartServices s;
        s.installDrive = [] { return std::string("E:"); };
        s.checkInstallPath = [&](const std::string& path) {
            calls.push_back("check:" + path);
            return c.pathOk;
        };
        // Writes a drive even when the user gives up, so that case proves that the return value
        // decides and not the filled string.
        s.selectInstallDrive = [&](std::string& drive) {
            calls.push_back("dialog");
            drive = "F:";
            return c.picked;
        };
        s.takeInstallDrive = [&](const std::string& drive) { calls.push_back("take:" + drive); };
        // Already true when the check begins, yet the dialog is still expected in the log:
        // quitting matters after the dialog and keeps the picked drive from being taken.
        s.quitting = [&] { return c.quitting; };
        EXPECT_EQ(workflow::CheckInstallDrive(s), c.result);
        EXPECT_EQ(calls, c.calls);
    }
}

} // namespace
