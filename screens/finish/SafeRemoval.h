#pragma once
// Safe removal of the updated medium from the finish screen. The eject runs on a worker: an
// unmount first writes back what the system still holds for the card, which takes a while on a
// slow one, and the screen must keep painting meanwhile. The screen polls on its tick.
// User-interface thread only.
#include "media/WorkerSlot.h"
#include "platform/Eject.h"

#include <memory>
#include <mutex>
#include <optional>

namespace screens {

class SafeRemoval {
  public:
    enum class State { kIdle, kRunning, kEnded };

    SafeRemoval() = default;
    // A worker still running is abandoned, never killed: the system finishes the unmount alone.
    ~SafeRemoval();
    SafeRemoval(const SafeRemoval&) = delete;
    SafeRemoval& operator=(const SafeRemoval&) = delete;

    // Ejects the volume with that letter; false while an eject runs.
    bool Start(char letter);
    // Takes the worker's outcome once it has ended; returns the state after that.
    State Poll();
    State Current() const { return m_state; }
    // The last ended eject's outcome (kEnded).
    const platform::EjectOutcome& Outcome() const { return m_outcome; }
    bool Removed() const {
        return m_state == State::kEnded && m_outcome.status == platform::EjectStatus::kDone;
    }

  private:
    struct Handover {
        std::mutex mutex;
        std::optional<platform::EjectOutcome> outcome;
    };
    std::shared_ptr<Handover> m_handover;
    media::WorkerSlot m_slot;
    State m_state = State::kIdle;
    platform::EjectOutcome m_outcome;
};

// Tests: what ejects (default platform::EjectVolume); nullptr restores it.
using Ejector = platform::EjectOutcome (*)(char letter);
void SetEjectorForTest(Ejector ejector);

} // namespace screens
