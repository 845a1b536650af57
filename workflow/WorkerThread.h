#pragma once
// A small worker thread object: a routine, an owner, a stop request, a progress value and a run
// state (0 not started, 1 running, 2 finished) guarded by a lock.
//
// No thread is ever killed. Stop() asks the routine to end and waits up to 20 × 500 ms; a routine
// that has not ended by then is left to finish on its own (detached). The state the routine works
// on (its Context) is shared with the thread, so a detached routine never touches freed memory, and
// a later Start() gets a fresh Context that the old routine cannot reach.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace workflow {

class WorkerThread {
  public:
    enum RunState { kNotStarted = 0, kRunning = 1, kFinished = 2 };

    class Context {
      public:
        bool StopRequested() const { return m_stop.load(std::memory_order_acquire); }
        const std::atomic<bool>& StopFlag() const { return m_stop; }
        int Progress() const { return m_progress.load(std::memory_order_acquire); }
        void SetProgress(int value) { m_progress.store(value, std::memory_order_release); }
        void* Owner() const { return m_owner; }

      private:
        friend class WorkerThread;
        std::atomic<bool> m_stop{false};
        std::atomic<int> m_progress{0};
        void* m_owner = nullptr;
        std::mutex m_mutex;
        std::condition_variable m_changed;
        int m_runState = kNotStarted;
    };
    using Routine = std::function<void(Context&)>;

    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Stops a previous run, then starts routine and waits (up to 10 s) until it runs. False when
    // the thread could not be created.
    bool Start(Routine routine, void* owner = nullptr);
    // Requests the stop and waits for the routine as described above.
    void Stop();

    int RunState() const;
    int Progress() const;
    bool StopRequested() const;

  private:
    std::shared_ptr<Context> m_context;
    std::thread m_thread;
};

} // namespace workflow
