#pragma once
// One running instance per user: a lock file plus a local socket in PrivateRuntimeFolder(). The first
// instance owns the lock and listens; a later start asks it to raise its window.
#include "platform/RunLock.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class SingleInstance {
  public:
    explicit SingleInstance(std::string_view name); // "MIREVOQRNB"
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first instance (the lock is now ours).
    bool Acquire();
    // Second instance: asks the first to come forward; true when it answered.
    bool SignalFirst();
    // First instance: onRaise runs on a listener thread whenever a later start asks; the
    // callback must only post to the UI thread.
    void Listen(std::function<void()> onRaise);

  private:
    std::string m_lockName;
    std::string m_socketPath;
    RunLock m_lock;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_listener;
};

} // namespace platform
