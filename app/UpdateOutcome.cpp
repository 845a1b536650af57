/*
 * Keeps the last outcome behind a mutex; callers pass and receive whole copies, so no reader sees
 * a half-written record.
 */
#include "app/UpdateOutcome.h"

#include <mutex>

namespace app {

namespace {

std::mutex g_mutex;
UpdateOutcome g_outcome;

} // namespace

void SetUpdateOutcome(const UpdateOutcome& outcome) {
    std::lock_guard lock(g_mutex);
    g_outcome = outcome;
}

UpdateOutcome LastUpdateOutcome() {
    std::lock_guard lock(g_mutex);
    return g_outcome;
}

void ClearUpdateOutcome() {
    SetUpdateOutcome({});
}

} // namespace app
