#pragma once
// One step of the controller that must not hold the user-interface thread (a service call, the
// file-list fetch with its CRC checks of the files already there): the work runs on a worker and
// its continuation on the UI thread, from the first tick that finds the work ended. The window
// keeps painting and answering input meanwhile. Without a worker (the state-table tests) the work
// and its continuation run at once, on the caller's thread.
//
// One step at a time. The work must not touch the controller: it gets copies of what it needs,
// so that a worker left to end on its own (see WorkerThread) never reaches freed memory.
#include "workflow/WorkerThread.h"

#include <functional>

namespace workflow {

class BackgroundStep {
  public:
    using Work = std::function<int()>;
    using Then = std::function<int(int result)>;

    explicit BackgroundStep(bool onWorker) : m_onWorker(onWorker) {}

    // Starts the work. Returns the continuation's result when both ran at once, 1 while the step is
    // under way, 0 when a step is under way already (nothing is started then).
    int Run(Work work, Then then);
    // A continuation is waiting for its work.
    bool Busy() const { return static_cast<bool>(m_then); }
    // UI thread: runs the continuation of work that has ended.
    void Poll();
    // Drops the continuation and waits for the work (which ends early when the program quits).
    void Stop();

  private:
    bool m_onWorker;
    WorkerThread m_worker;
    Then m_then;
};

} // namespace workflow
