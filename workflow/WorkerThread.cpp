/*
 * Runs a routine on its own thread and follows it through a shared Context. The thread moves the
 * run state from not started to running to finished and signals each change; Start and Stop wait
 * on those signals with a time limit.
 */
#include "workflow/WorkerThread.h"

#include <chrono>
#include <system_error>

namespace workflow {

WorkerThread::~WorkerThread() {
    Stop();
}

bool WorkerThread::Start(Routine routine, void* owner) {
    // Joins or detaches the previous thread first; assigning to a std::thread that is still
    // joinable would end the program.
    Stop();
    auto context = std::make_shared<Context>();
    context->m_owner = owner;
    try {
        // The lambda holds its own shared_ptr, which keeps the Context alive after a detach. An
        // exception escaping the routine would terminate the program.
        m_thread = std::thread([context, routine = std::move(routine)] {
            {
                std::lock_guard lock(context->m_mutex);
                context->m_runState = kRunning;
            }
            context->m_changed.notify_all();
            routine(*context);
            {
                std::lock_guard lock(context->m_mutex);
                context->m_runState = kFinished;
            }
            context->m_changed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_context = context;
    std::unique_lock lock(context->m_mutex);
    // The test is "not kNotStarted" because a short routine may already have finished. A timeout
    // is not reported.
    context->m_changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return context->m_runState != kNotStarted; });
    return true;
}

void WorkerThread::Stop() {
    if (!m_context)
        return;
    m_context->m_stop.store(true, std::memory_order_release);
    if (m_thread.joinable()) {
        bool ended;
        {
            std::unique_lock lock(m_context->m_mutex);
            ended = m_context->m_changed.wait_for(lock, std::chrono::milliseconds(20 * 500),
                                                  [&] { return m_context->m_runState == kFinished; });
        }
        if (ended) {
            // Finished is the thread's last state change, so this join is brief.
            m_thread.join();
        } else {
            m_thread.detach();
        }
    }
}

int WorkerThread::RunState() const {
    if (!m_context)
        return kNotStarted;
    std::lock_guard lock(m_context->m_mutex);
    return m_context->m_runState;
}

int WorkerThread::Progress() const {
    return m_context ? m_context->Progress() : 0;
}

bool WorkerThread::StopRequested() const {
    return m_context && m_context->StopRequested();
}

} // namespace workflow
