/*
 * Runs a worker on its own thread and lets the owner wait for it with a limit or leave it behind.
 * Generation and end flag are shared, so a detached worker can outlive the slot.
 */
#include "media/WorkerSlot.h"

#include <chrono>

namespace media {

WorkerSlot::~WorkerSlot() {
    // The slots live for the whole run; a worker still running at exit is left to finish alone.
    if (m_thread.joinable())
        Abandon();
}

void WorkerSlot::Start(std::function<void(const WorkerTicket&)> work) {
    if (m_thread.joinable())
        Abandon();
    auto end = std::make_shared<EndFlag>();
    // fetch_add returns the old value: from 0 the first ticket holds 1, and Abandon moves the
    // counter to 2.
    const WorkerTicket ticket(m_generation, m_generation->fetch_add(1) + 1);
    m_end = end;
    m_thread = std::thread([work = std::move(work), ticket, end] {
        work(ticket);
        std::lock_guard lock(end->mutex);
        end->ended = true;
        end->changed.notify_all();
    });
}

bool WorkerSlot::WaitFor(int ms) {
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock lock(m_end->mutex);
        if (!m_end->changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_end->ended; }))
            return false;
    }
    // Joined after the lock is released, since the reset may destroy the mutex.
    m_thread.join();
    m_end.reset();
    return true;
}

void WorkerSlot::Abandon() {
    if (!m_thread.joinable())
        return;
    m_generation->fetch_add(1);
    m_thread.detach();
    m_end.reset();
}

} // namespace media
