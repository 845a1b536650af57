#include "uikit/widgets/UiHost.h"

#include <map>

namespace {

// Without a window there is nothing to wait for: a nested loop returns at once.
class NullHost final : public UiHost {
  public:
    void SetTimer(uint32_t, int) override {}
    void KillTimer(uint32_t) override {}
    void RunNested(const std::function<bool()>&) override {}
    void Minimise() override {}
    bool HasMouseCapture() override { return false; }
};

NullHost g_nullHost;
UiHost* g_host = nullptr;

struct TimerSlot {
    void* owner = nullptr;
    UiTimerHandler handler;
};

std::map<uint32_t, TimerSlot>& Timers() {
    static std::map<uint32_t, TimerSlot> timers;
    return timers;
}

} // namespace

UiHost& UI_Host() {
    return g_host != nullptr ? *g_host : g_nullHost;
}

UiHost* UI_SetHost(UiHost* host) {
    UiHost* previous = g_host;
    g_host = host;
    return previous;
}

void UI_RegisterTimer(uint32_t id, void* owner, UiTimerHandler handler) {
    Timers()[id] = TimerSlot{owner, std::move(handler)};
}

void UI_UnregisterTimer(uint32_t id, void* owner) {
    auto it = Timers().find(id);
    if (it != Timers().end() && it->second.owner == owner) {
        Timers().erase(it);
    }
}

bool UI_DispatchTimer(uint32_t id) {
    auto it = Timers().find(id);
    if (it == Timers().end()) {
        return false;
    }
    // The handler may unregister or replace the slot; run a copy.
    UiTimerHandler handler = it->second.handler;
    if (handler) {
        handler();
    }
    return true;
}
