#pragma once
// A host that records timer calls and runs a script inside nested loops, and an event sink that
// records what widgets report. Tests deliver timer events through UI_DispatchTimer themselves.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "uikit/widgets/UiEventSink.h"
#include "uikit/widgets/UiHost.h"

struct TimerCall {
    bool set = false;
    uint32_t id = 0;
    int ms = 0;
    bool operator==(const TimerCall&) const = default;
};

class TestHost final : public UiHost {
  public:
    TestHost() { m_previous = UI_SetHost(this); }
    ~TestHost() override { UI_SetHost(m_previous); }

    void SetTimer(uint32_t id, int periodMs) override {
        calls.push_back({true, id, periodMs});
        timers[id] = periodMs;
    }
    void KillTimer(uint32_t id) override {
        calls.push_back({false, id, 0});
        timers.erase(id);
    }
    // Runs the queued steps one by one while the loop is not done; an empty queue ends the loop
    // as the program quitting would.
    void RunNested(const std::function<bool()>& done) override {
        ++nestedRuns;
        while (!done() && !script.empty()) {
            auto step = std::move(script.front());
            script.pop_front();
            step();
        }
    }
    void Minimise() override { ++minimised; }
    bool HasMouseCapture() override { return capture; }

    // Delivers the timer if it is armed.
    bool Fire(uint32_t id) { return timers.count(id) != 0 && UI_DispatchTimer(id); }

    std::vector<TimerCall> calls;
    std::map<uint32_t, int> timers;
    std::deque<std::function<void()>> script;
    int nestedRuns = 0;
    int minimised = 0;
    bool capture = false;

  private:
    UiHost* m_previous = nullptr;
};

struct EventRecord {
    int id = 0;
    int event = 0;
    void* param = nullptr;
    bool operator==(const EventRecord&) const = default;
};

class RecordingSink final : public UiEventSink {
  public:
    int OnEvent(int widgetId, int event, void* param) override {
        events.push_back({widgetId, event, param});
        return 1;
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& e : events) {
            codes.push_back(e.event);
        }
        return codes;
    }
    std::vector<EventRecord> events;
};
