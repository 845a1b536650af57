#pragma once
// A lock that one process holds at a time, kept as a file: of this user's processes
// (LockScope::kUser, in PrivateRuntimeFolder()), or of every process of every user and login on the
// machine (LockScope::kMachine, in SharedLockFolder()). The system lets go of it when its holder
// ends in any way (a killed run never leaves it stuck).
#include <string>
#include <string_view>

namespace platform {

enum class LockScope { kUser, kMachine };

class RunLock {
  public:
    RunLock() = default;
    ~RunLock();
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock `name` (characters other than letters, digits, '-' and '_' become '_'). False
    // when another holder has it, in this process or another. A user lock without a private
    // runtime folder has nobody to coordinate with and counts as taken; a machine lock that cannot
    // be made or held counts as held by another (it guards what must never run twice).
    bool TryAcquire(std::string_view name, LockScope scope = LockScope::kUser);
    void Release();
    bool Held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

} // namespace platform
