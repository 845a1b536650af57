/*
 * Passes progress events, user messages and button switches from transfer threads to handlers held
 * in atomics, and guards writes to the shared run state. Each thread carries its own generation
 * number, which the senders and state writers here first compare with the global one, so raising
 * the global number silences older workers at once. A worker has to enter its generation before it
 * sends or writes, since a thread left at 0 always counts as current.
 */
#include "download/DownloadEvents.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace download {

std::atomic<int> DownloadState{kStateIdle};
std::atomic<int> DownloadPaused{0};

namespace {
std::atomic<DownloadProgressCallback> g_callback{nullptr};
std::atomic<ShowMessageFn> g_showMessage{nullptr};
std::atomic<bool> g_tellConnectFailures{true};
std::atomic<ButtonGroupFn> g_buttonGroup{nullptr};
// Starts at 1, so the first worker gets 2 and no worker is handed 0, the mark of a thread outside
// a batch.
std::atomic<uint64_t> g_generation{1};
thread_local uint64_t t_generation = 0;
// Recursive: a callback may itself call into the engine on the same thread (the pause of
// DL_EVT_PAUSED), though none sends an event from there today.
std::recursive_mutex g_sendMutex;

struct EventLane {
    std::atomic<int>* newest = nullptr;
    int lane = 0;
};
thread_local EventLane t_lane;

bool PassesLane(int event) {
    if (!t_lane.newest)
        return true;
    // A total claims the screen: once lane 2 sends one, lane 0's begin and size events are dropped
    // until lane 0 sends a total of its own.
    if (event == DL_EVT_TOTAL) {
        t_lane.newest->store(t_lane.lane);
        return true;
    }
    if (event == DL_EVT_FILE_BEGIN || event == DL_EVT_FILE_SIZE)
        return t_lane.newest->load() == t_lane.lane;
    return true;
}

void DefaultShowMessage(const char* text, const char* title) {
    std::fprintf(stderr, "[%s] %s\n", title ? title : "", text ? text : "");
}
} // namespace

void SetDownloadProgressCallback(DownloadProgressCallback callback) {
    g_callback.store(callback);
}
DownloadProgressCallback GetDownloadProgressCallback() {
    return g_callback.load();
}

void SendDownloadEvent(int event, uint64_t value, const char* text) {
    if (!IsCurrentWorker())
        return;
    // The lane test and the callback share one lock, so another lane cannot take over the screen
    // between them.
    std::lock_guard lock(g_sendMutex);
    if (!PassesLane(event))
        return;
    if (DownloadProgressCallback cb = g_callback.load())
        cb(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32), text);
}

void EnterEventLane(std::atomic<int>* newest, int lane) {
    t_lane = EventLane{newest, lane};
}

uint64_t NewWorkerGeneration() {
    return g_generation.fetch_add(1) + 1;
}
void EnterWorkerGeneration(uint64_t generation) {
    t_generation = generation;
}
bool IsCurrentWorker() {
    return t_generation == 0 || t_generation == g_generation.load();
}

void SetDownloadState(int state) {
    if (IsCurrentWorker())
        DownloadState.store(state);
}
void SetDownloadPaused(int paused) {
    if (IsCurrentWorker())
        DownloadPaused.store(paused);
}
bool OnBatchThread() {
    return t_generation != 0;
}

void MarkDownloadRunning() {
    if (!IsCurrentWorker())
        return;
    int expected = DownloadState.load();
    // A failed exchange reloads expected, so a stop or pause request arriving after the first load
    // is seen on the next pass and is not overwritten.
    while (expected != kStateStopRequested && expected != kStatePauseRequested &&
           !DownloadState.compare_exchange_weak(expected, kStateRunning)) {
    }
}

void SetShowMessageHandler(ShowMessageFn handler) {
    g_showMessage.store(handler);
}
void SetTellConnectFailures(bool on) {
    g_tellConnectFailures.store(on);
}
bool TellConnectFailures() {
    return g_tellConnectFailures.load();
}
void ShowMessage(const char* text, const char* title) {
    if (!IsCurrentWorker())
        return;
    ShowMessageFn fn = g_showMessage.load();
    (fn ? fn : DefaultShowMessage)(text, title);
}

void SetButtonGroupForwarder(ButtonGroupFn enableButtonGroup) {
    g_buttonGroup.store(enableButtonGroup);
}
void EnableButtonGroup(int enabled) {
    if (!IsCurrentWorker())
        return;
    if (ButtonGroupFn fn = g_buttonGroup.load())
        fn(enabled);
}

} // namespace download
