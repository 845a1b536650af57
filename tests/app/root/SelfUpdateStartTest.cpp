// The self-update check of the start, off the UI thread: the window's thread never waits for the
// service, the start screen waits for the answer, and each answer ends where it should.
#include "root/SelfUpdateStart.h"
#include "app/AppState.h"
#include "app/Shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The UI thread's queue of posted steps, run by the test thread (which plays the UI thread).
class PostedSteps {
  public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(std::move(fn));
    }
    // Runs what was posted, waiting up to 10 s for the first step.
    bool RunNext() {
        for (int i = 0; i < 1000; ++i) {
            std::function<void()> fn;
            {
                std::lock_guard lock(m_mutex);
                if (!m_steps.empty()) {
                    fn = std::move(m_steps.front());
                    m_steps.pop_front();
                }
            }
            if (fn) {
                fn();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Runs what is queued now, without waiting; how many steps ran.
    int RunPending() {
        std::deque<std::function<void()>> steps;
        {
            std::lock_guard lock(m_mutex);
            steps.swap(m_steps);
        }
        for (auto& fn : steps)
            fn();
        return static_cast<int>(steps.size());
    }

  private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_steps;
};

class SelfUpdateStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::ResetShellForTest();
        app::App().startCheckPending.store(0);
    }
    void TearDown() override {
        app::App().startCheckPending.store(0);
        app::ResetShellForTest();
    }

    app::SelfUpdateSteps Steps(int decision, bool fetched) {
        app::SelfUpdateSteps s;
        s.askService = [] { return std::string("{\"major_version\":1}"); };
        s.decide = [this, decision](const std::string& answer) {
            calls.push_back("decide:" + answer);
            return decision;
        };
        s.fetchAndStart = [this, fetched] {
            fetchRuns.fetch_add(1);
            return fetched;
        };
        s.openWait = [this](const std::string& a, const std::string& b) {
            calls.push_back("wait:" + a + "|" + b);
        };
        s.closeWait = [this] { calls.push_back("close wait"); };
        s.tellFailure = [this](const std::string& text) { calls.push_back("told:" + text); };
        s.endProgram = [this] { calls.push_back("end"); };
        s.post = [this](std::function<void()> fn) { posted.Post(std::move(fn)); };
        return s;
    }

    PostedSteps posted;
    std::vector<std::string> calls;
    std::atomic<int> fetchRuns{0};
};

const std::string kAnswer = "decide:{\"major_version\":1}";
const std::string kFetching = "wait:새 버전의 프로그램을 받고 있습니다.|잠시만 기다려 주십시오.";
const std::string kFailed = "told:새 버전의 프로그램을 받지 못했습니다.\n\n네트워크 연결을 확인한 후 "
                            "프로그램을 다시 실행해 주십시오.";

TEST_F(SelfUpdateStartTest, EachAnswerEndsWhereItShould) {
    struct Case {
        const char* name;
        int decision;
        bool fetched;
        int pendingAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {.name = "no update needed", .decision = 1, .fetched = false, .pendingAfter = 0, .calls = {kAnswer}},
        {.name = "refused: the decision ended the program",
         .decision = -1,
         .fetched = false,
         .pendingAfter = 1,
         .calls = {kAnswer}},
        {.name = "accepted and started",
         .decision = 0,
         .fetched = true,
         .pendingAfter = 1,
         .calls = {kAnswer, kFetching, "close wait", "end"}},
        {.name = "accepted, the fetch failed",
         .decision = 0,
         .fetched = false,
         .pendingAfter = 1,
         .calls = {kAnswer, kFetching, "close wait", kFailed, "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        fetchRuns = 0;
        app::SelfUpdateStart check(Steps(c.decision, c.fetched));
        check.Begin();
        EXPECT_EQ(app::App().startCheckPending.load(), 1);
        ASSERT_TRUE(posted.RunNext()); // the answer
        if (c.decision == 0) {
            ASSERT_TRUE(posted.RunNext()); // the fetch's end
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(fetchRuns.load(), c.decision == 0 ? 1 : 0);
        EXPECT_EQ(app::App().startCheckPending.load(), c.pendingAfter);
        app::App().startCheckPending.store(0);
    }
}

// A server that accepts and never answers: the UI thread is back at once and the start screen
// keeps waiting; the program's end then leaves the worker behind without waiting for the server.
TEST_F(SelfUpdateStartTest, AStalledServerNeverHoldsTheUiThread) {
    std::atomic<bool> answered{false};
    app::SelfUpdateSteps steps = Steps(1, false);
    steps.askService = [&answered] {
        while (!answered.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::string();
    };
    {
        app::SelfUpdateStart check(std::move(steps));
        check.Begin(); // returns while the service has not answered
        EXPECT_EQ(app::App().startCheckPending.load(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(calls.empty());
        answered = true; // the stall ends (as the request layer's cancel would end it at exit)
    }
    // The object is gone: the step its worker posted reaches nothing.
    EXPECT_EQ(posted.RunPending(), 1);
    EXPECT_TRUE(calls.empty());
}

} // namespace
