#include "workflow/controller/BackgroundStep.h"

#include <utility>

namespace workflow {

int BackgroundStep::Run(Work work, Then then) {
    if (Busy())
        return 0;
    // The work's result travels in the worker's progress value.
    if (m_onWorker &&
        m_worker.Start([work](WorkerThread::Context& context) { context.SetProgress(work()); })) {
        m_then = std::move(then);
        return 1;
    }
    return then(work());
}

void BackgroundStep::Poll() {
    if (!Busy() || m_worker.RunState() != WorkerThread::kFinished)
        return;
    // Taken first: the continuation may start the next step.
    Then then = std::exchange(m_then, nullptr);
    then(m_worker.Progress());
}

void BackgroundStep::Stop() {
    m_then = nullptr;
    m_worker.Stop();
}

} // namespace workflow
