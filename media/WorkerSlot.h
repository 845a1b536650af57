#pragma once
// The thread slot of one worker kind. A worker is never killed: a caller that cannot wait any
// longer abandons it, which detaches the thread and makes its ticket stale, so that nothing the
// worker does later (results, state requests, events) reaches the controller.
//
// Start, WaitFor and Abandon are for the thread that owns the slot (the user-interface thread);
// the worker itself only reads its ticket.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace media {

class WorkerTicket {
  public:
    WorkerTicket() = default;
    WorkerTicket(std::shared_ptr<std::atomic<uint64_t>> generation, uint64_t mine)
        : m_generation(std::move(generation)), m_mine(mine) {}
    // False once the slot has abandoned this run or started another.
    bool IsCurrent() const { return m_generation && m_generation->load() == m_mine; }

  private:
    std::shared_ptr<std::atomic<uint64_t>> m_generation;
    uint64_t m_mine = 0;
};

class WorkerSlot {
  public:
    WorkerSlot() = default;
    ~WorkerSlot();
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;

    // Starts `work` on a new thread; a previous run must have been collected or abandoned.
    void Start(std::function<void(const WorkerTicket&)> work);
    // A thread is registered (running, or ended but not yet collected by WaitFor).
    bool IsRegistered() const { return m_thread.joinable(); }
    // Waits up to `ms` for the registered thread to end; true (slot empty) when it did or when
    // none was registered.
    bool WaitFor(int ms);
    // Detaches a thread that did not end in time; its ticket turns stale.
    void Abandon();

  private:
    struct EndFlag {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    std::thread m_thread;
    std::shared_ptr<EndFlag> m_end;
    std::shared_ptr<std::atomic<uint64_t>> m_generation = std::make_shared<std::atomic<uint64_t>>(0);
};

} // namespace media
