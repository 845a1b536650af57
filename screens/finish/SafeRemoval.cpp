#include "screens/finish/SafeRemoval.h"

#include "base/DebugLog.h"

#include <atomic>

namespace screens {
namespace {

std::atomic<Ejector> g_ejector{nullptr};

platform::EjectOutcome Eject(char letter) {
    const Ejector ejector = g_ejector.load();
    return ejector ? ejector(letter) : platform::EjectVolume(letter);
}

} // namespace

void SetEjectorForTest(Ejector ejector) {
    g_ejector.store(ejector);
}

SafeRemoval::~SafeRemoval() {
    if (m_slot.IsRegistered() && !m_slot.WaitFor(0))
        m_slot.Abandon();
}

bool SafeRemoval::Start(char letter) {
    if (m_state == State::kRunning)
        return false;
    m_state = State::kRunning;
    // Each run hands over through its own box: an abandoned worker never writes into a later one.
    auto handover = std::make_shared<Handover>();
    m_handover = handover;
    m_slot.Start([letter, handover](const media::WorkerTicket&) {
        platform::EjectOutcome outcome = Eject(letter);
        base::LogBoth("[SafeRemoval] %c: %s (%s)", letter, platform::EjectStatusCode(outcome.status),
                      outcome.detail.c_str());
        std::lock_guard lock(handover->mutex);
        handover->outcome = std::move(outcome);
    });
    return true;
}

SafeRemoval::State SafeRemoval::Poll() {
    if (m_state != State::kRunning)
        return m_state;
    {
        std::lock_guard lock(m_handover->mutex);
        if (!m_handover->outcome)
            return m_state;
        m_outcome = std::move(*m_handover->outcome);
    }
    m_slot.WaitFor(1000); // it has handed over: only its return is left
    m_state = State::kEnded;
    return m_state;
}

} // namespace screens
