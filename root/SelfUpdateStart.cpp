/*
 * Runs the start's update check as a chain that alternates between a worker and the UI thread:
 * Begin asks the service, Decide judges the answer, a second worker run fetches, and Fetched ends
 * the program. Worker functions use copies of the steps and come back only through post, holding a
 * weak link to this object.
 */
#include "root/SelfUpdateStart.h"

#include "app/AppState.h"
#include "app/Shell.h"

namespace app {
namespace {

constexpr const char* kFetchLine1 = "새 버전의 프로그램을 받고 있습니다.";
constexpr const char* kFetchLine2 = "잠시만 기다려 주십시오.";
constexpr const char* kFetchFailed =
    "새 버전의 프로그램을 받지 못했습니다.\n\n네트워크 연결을 확인한 후 프로그램을 다시 실행해 주십시오.";

} // namespace

SelfUpdateStart::SelfUpdateStart(SelfUpdateSteps steps)
    : m_steps(std::move(steps)), m_self(std::make_shared<SelfUpdateStart*>(this)) {}

SelfUpdateStart::~SelfUpdateStart() {
    *m_self = nullptr;
    Stop();
}

void SelfUpdateStart::Stop() {
    m_worker.Stop();
}

void SelfUpdateStart::Begin() {
    App().startCheckPending.store(1);
    std::weak_ptr<SelfUpdateStart*> self = m_self;
    auto ask = m_steps.askService;
    auto post = m_steps.post;
    const bool started = m_worker.Start([self, ask, post](workflow::WorkerThread::Context&) {
        std::string answer = ask ? ask() : std::string();
        post([self, answer = std::move(answer)] {
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->Decide(answer);
        });
    });
    // Without a worker the check is left out, as a failed answer would leave it.
    if (!started)
        App().startCheckPending.store(0);
}

void SelfUpdateStart::Decide(const std::string& answer) {
    if (IsClosing())
        return;
    // Without a decide step the result is 1, and the start goes on.
    const int result = m_steps.decide ? m_steps.decide(answer) : 1;
    if (result == 1) {
        App().startCheckPending.store(0);
        return;
    }
    if (result != 0)
        return; // refused: the program is ending
    if (m_steps.openWait)
        m_steps.openWait(kFetchLine1, kFetchLine2);
    std::weak_ptr<SelfUpdateStart*> self = m_self;
    auto fetch = m_steps.fetchAndStart;
    auto post = m_steps.post;
    const bool started = m_worker.Start([self, fetch, post](workflow::WorkerThread::Context&) {
        const bool ok = fetch && fetch();
        post([self, ok] {
            if (auto alive = self.lock(); alive && *alive)
                (*alive)->Fetched(ok);
        });
    });
    if (!started)
        Fetched(false);
}

void SelfUpdateStart::Fetched(bool started) {
    if (IsClosing())
        return;
    if (m_steps.closeWait)
        m_steps.closeWait();
    if (!started && m_steps.tellFailure)
        m_steps.tellFailure(kFetchFailed);
    // Asked again because the program may have begun closing while the failure message was up. A
    // failed fetch ends the program as well.
    if (!IsClosing() && m_steps.endProgram)
        m_steps.endProgram();
}

} // namespace app
