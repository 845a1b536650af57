/*
 * Keeps the quit flag and the tick clock in atomics, so threads share them without a lock.
 */
#include "base/Clock.h"

#include <atomic>

namespace {
std::atomic<int> g_quit{0};
std::atomic<int> g_tickInterval{1000};
std::atomic<uint32_t> g_ticks{0};
} // namespace

void UI_SetQuit(int flag) {
    g_quit.store(flag);
}
int UI_IsQuitting() {
    return g_quit.load();
}

void UI_SetTickInterval(int ms) {
    // The fallback for zero and negative periods also keeps the divisor in UI_SecondsToTicks above
    // zero.
    g_tickInterval.store(ms > 0 ? ms : 1000);
}
void UI_Tick() {
    g_ticks.fetch_add(1);
}
uint32_t UI_TickCount() {
    return g_ticks.load();
}

uint32_t UI_SecondsToTicks(int seconds) {
    // The division rounds down: 5 seconds at 300 ms give 16 ticks.
    int ticks = seconds * 1000 / g_tickInterval.load();
    return ticks < 1 ? 1u : static_cast<uint32_t>(ticks);
}
